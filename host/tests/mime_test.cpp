#include "core/mime.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

struct Case {
  std::string path;
  std::string content;
  std::string mime;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.path; }

class Mime : public ::testing::TestWithParam<Case> {};

TEST_P(Mime, Guesses) {
  EXPECT_EQ(guess_mime_type(GetParam().path, GetParam().content), GetParam().mime);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Files, Mime,
    ::testing::Values(
        // the extension decides when known, whatever the bytes
        Case{"/index.html", "<!doctype html>", "text/html; charset=utf-8"},
        Case{"/assets/index-4f2a.js", "export{}", "text/javascript; charset=utf-8"},
        Case{"/assets/index.CSS", "body{}", "text/css; charset=utf-8"},
        Case{"/assets/geist-latin.woff2", "wOF2", "font/woff2"},
        Case{"/favicon.ico", "\x00\x00\x01\x00"s, "image/x-icon"},
        Case{"/logo.svg", "<svg/>", "image/svg+xml"},
        Case{"/a.json", "{}", "application/json"},
        Case{"/chunk.wasm", "\0asm"s, "application/wasm"},
        // no or unknown extension: the content is sniffed
        Case{"/LICENSE", "MIT License", "text/plain; charset=utf-8"},
        Case{"/image", "\x89PNG\r\n\x1a\n...."s, "image/png"},
        Case{"/photo.bin", "\xff\xd8\xff\xe0"s, "image/jpeg"},
        Case{"/page", "  <!DOCTYPE HTML><html>", "text/html; charset=utf-8"},
        Case{"/icon", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
        Case{"/font", "wOFF....", "font/woff"},
        Case{"/blob", "\x01\x02\x00\x03"s, "application/octet-stream"},
        Case{"/dir.v2/file", "plain", "text/plain; charset=utf-8"}));

}  // namespace
}  // namespace corvane
