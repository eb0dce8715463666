#include "core/asset_server.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "test_log.h"

namespace corvane {
namespace {

// A small table like the generated one: sorted keys, Brotli blocks.
class Table {
 public:
  explicit Table(std::vector<std::pair<std::string, std::string>> files) {
    std::sort(files.begin(), files.end());
    for (auto& [key, content] : files) {
      std::string out(BrotliEncoderMaxCompressedSize(content.size()) + 16, '\0');
      size_t n = out.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                            reinterpret_cast<const uint8_t*>(content.data()), &n, reinterpret_cast<uint8_t*>(out.data()));
      out.resize(n);
      keys_.push_back(key);
      blocks_.push_back(out);
      entries_.push_back({keys_.back(), blocks_.back(), content.size()});
    }
  }
  std::span<const EmbeddedAsset> span() const { return entries_; }

 private:
  std::deque<std::string> keys_, blocks_;
  std::vector<EmbeddedAsset> entries_;
};

const Table& table() {
  static const Table t({
      {"/index.html", "<!doctype html><title>Corvane</title>"},
      {"/assets/main-abc.js", "console.log('main')"},
      {"/assets/a b.css", "body{}"},
      {"/docs.html", "<p>docs</p>"},
      {"/guide/index.html", "<p>guide</p>"},
  });
  return t;
}

struct Case {
  const char* request;
  const char* key;
  int fallbacks;  // debug records written on the way
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.request << '"'; }

class AssetLookup : public ::testing::TestWithParam<Case> {};

TEST_P(AssetLookup, ResolvesWithFallbacks) {
  Logger log;
  auto captured = test::capture(log);
  AssetServer server(table().span(), log);
  const auto& c = GetParam();
  const auto* hit = server.resolve(c.request);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->key, c.key);
  EXPECT_EQ(static_cast<int>(captured->records.size()), c.fallbacks);
  for (const auto& r : captured->records) EXPECT_EQ(r.level, LogLevel::Debug);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AssetLookup,
    ::testing::Values(Case{"/", "/index.html", 0}, Case{"", "/index.html", 0},
                      Case{"/index.html", "/index.html", 0}, Case{"/assets/main-abc.js", "/assets/main-abc.js", 0},
                      // one trailing slash is dropped
                      Case{"/assets/main-abc.js/", "/assets/main-abc.js", 0},
                      Case{"/assets/a%20b.css", "/assets/a b.css", 0},
                      Case{"/docs", "/docs.html", 1}, Case{"/guide", "/guide/index.html", 2},
                      Case{"/guide/", "/guide/index.html", 2},
                      // every interface route ends at the index document
                      Case{"/select-workspace", "/index.html", 3},
                      Case{"/org/42/channel?x", "/index.html", 3},
                      Case{"/assets/missing.js", "/index.html", 3}));

TEST(AssetServer, FallbackRecordNamesMissingPathAndCandidate) {
  Logger log;
  auto captured = test::capture(log);
  AssetServer server(table().span(), log);
  ASSERT_NE(server.resolve("/select-workspace"), nullptr);
  EXPECT_TRUE(captured->contains(LogLevel::Debug, "select-workspace not found, trying select-workspace.html"));
  EXPECT_TRUE(captured->contains(LogLevel::Debug, "trying select-workspace/index.html"));
  EXPECT_TRUE(captured->contains(LogLevel::Debug, "trying index.html"));
}

TEST(AssetServer, ServesDecompressedBytesWithMimeType) {
  Logger log;
  AssetServer server(table().span(), log);
  auto js = server.serve("/assets/main-abc.js/");
  ASSERT_TRUE(js.ok()) << js.error();
  EXPECT_EQ(js.value().body, "console.log('main')");
  EXPECT_EQ(js.value().mime_type, "text/javascript; charset=utf-8");

  auto route = server.serve("/select-workspace");
  ASSERT_TRUE(route.ok());
  EXPECT_EQ(route.value().key, "/index.html");
  EXPECT_EQ(route.value().mime_type, "text/html; charset=utf-8");
}

TEST(AssetServer, WithoutIndexAMissingPathIsNotFound) {
  Table t(std::vector<std::pair<std::string, std::string>>{{"/app.js", "x"}});
  Logger log;
  AssetServer server(t.span(), log);
  EXPECT_FALSE(server.serve("/nowhere").ok());
}

TEST(AssetServer, CorruptBlockIsAnErrorNotGarbage) {
  const EmbeddedAsset bad[] = {{"/index.html", "not brotli at all", 100}};
  Logger log;
  AssetServer server(bad, log);
  auto served = server.serve("/");
  ASSERT_FALSE(served.ok());
  EXPECT_NE(served.error().find("corrupt"), std::string::npos);
}

TEST(PercentDecode, DecodesAndKeepsMalformedEscapes) {
  EXPECT_EQ(percent_decode("a%20b%2Fc"), "a b/c");
  EXPECT_EQ(percent_decode("%e2%9c%93"), "\xe2\x9c\x93");
  EXPECT_EQ(percent_decode("100%"), "100%");
  EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
}

}  // namespace
}  // namespace corvane
