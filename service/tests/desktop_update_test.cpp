// The desktop release endpoint, read from the releases folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "main_api/desktop_update.hpp"
#include "support.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Creates any missing parent folders first. Binary mode writes the text unchanged, which the exact
// archive-body comparison needs.
void put(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A release folder with signed archives for the given platform keys.
void release(const fs::path& releases, const std::string& version, std::vector<std::string> keys,
             const std::string& info = "") {
  // Writes each platform's archive with a .minisig file beside it. The signature text includes the
  // version, so each release's signature differs.
  for (const auto& key : keys) {
    put(releases / version / (key + ".tar.gz"), "archive " + version + " " + key);
    put(releases / version / (key + ".tar.gz.minisig"), "untrusted comment: x\nsig " + version + "\n");
  }
  // release.json is written only when info is non-empty, so only 0.1.87 has notes and a
  // publication date.
  if (!info.empty()) put(releases / version / "release.json", info);
}

class DesktopUpdate : public ::testing::Test {
 protected:
  // linux-x86_64 builds exist in 0.1.85, 0.1.87 and 0.1.90-beta.1. darwin-aarch64 builds exist in
  // 0.1.87 and 0.2.0, and linux-aarch64 only in 0.1.95. The 0.3.0 archive has no signature file
  // and is never offered.
  DesktopUpdate() : server(ServerSetup{false, false, false}), releases(server.dataDir() / "releases") {
    release(releases, "0.1.85", {"linux-x86_64"});
    release(releases, "0.1.87", {"linux-x86_64", "darwin-aarch64"},
            R"({"notes":"Fixes","pub_date":"2025-03-01T09:15:02Z"})");
    release(releases, "0.1.90-beta.1", {"linux-x86_64"});
    release(releases, "0.2.0", {"darwin-aarch64"});
    release(releases, "0.1.95", {"linux-aarch64"});
    // Unsigned archives and stray folders are not releases.
    put(releases / "0.3.0" / "linux-x86_64.tar.gz", "unsigned");
    fs::create_directories(releases / "not-a-version");
  }
  std::string url(const std::string& query) { return "/main/api/desktop/update?" + query; }

  TestServer server;
  fs::path releases;
};

TEST_F(DesktopUpdate, OffersTheNewestReleaseAboveTheCurrentVersion) {
  struct Case {
    std::string query;
    int status;
    std::string version;  // offered, when 200
  };
  // Worked example: current 0.1.86 on linux defaults to x86_64. 0.1.95 and 0.2.0 have no such
  // build, so 0.1.90-beta.1 is the newest candidate. Current 0.1.90 gives 204, so a prerelease
  // ranks below its release. A leading "v" is accepted. darwin without an arch looks for x86_64,
  // which no release has. Without a target the newest release of all, 0.2.0, is offered. Current
  // 0.1.84 still gets the newest build, not the next one.
  const Case cases[] = {
      {"current_version=0.1.86&target=linux", 200, "0.1.90-beta.1"},
      {"current_version=v0.1.86&target=linux", 200, "0.1.90-beta.1"},
      {"current_version=0.1.90-beta.1&target=linux", 204, ""},
      {"current_version=0.1.90&target=linux", 204, ""},
      // The architecture picks among a target's builds; without it, x86_64.
      {"current_version=0.1.86&target=linux&arch=x86_64", 200, "0.1.90-beta.1"},
      {"current_version=0.1.86&target=linux&arch=aarch64", 200, "0.1.95"},
      {"current_version=0.1.95&target=linux&arch=aarch64", 204, ""},
      {"current_version=0.1.86&target=darwin&arch=aarch64", 200, "0.2.0"},
      {"current_version=0.1.86&target=darwin", 204, ""},
      {"current_version=0.2.0&target=darwin&arch=aarch64", 204, ""},
      {"current_version=0.1.86&target=windows", 204, ""},
      {"current_version=0.1.86", 200, "0.2.0"},
      {"current_version=0.1.84&target=linux", 200, "0.1.90-beta.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const auto res = server.request("GET", url(c.query));
    EXPECT_EQ(res.status, c.status) << res.body;
    if (c.status == 200) {
      EXPECT_EQ(res.json().value("version", ""), c.version);
    } else {
      // A 204 answer must have an empty body.
      EXPECT_EQ(res.body, "");
    }
  }
}

TEST_F(DesktopUpdate, TheManifestNamesEveryPlatformAndItsArchiveCanBeDownloaded) {
  // With the beta removed, 0.1.87 becomes the newest linux-x86_64 release, and it is the one with
  // release.json and two platforms.
  fs::remove_all(releases / "0.1.90-beta.1");
  // The addresses are built from the Host the client used.
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  const auto res = server.request("GET", url("current_version=0.1.86&target=linux"), std::nullopt, {{"Host", host}});
  ASSERT_EQ(res.status, 200) << res.body;
  const auto manifest = res.json();
  EXPECT_EQ(manifest.value("version", ""), "0.1.87");
  EXPECT_EQ(manifest.value("notes", ""), "Fixes");
  EXPECT_EQ(manifest.value("pub_date", ""), "2025-03-01T09:15:02Z");
  ASSERT_TRUE(manifest["platforms"].contains("linux-x86_64"));
  ASSERT_TRUE(manifest["platforms"].contains("darwin-aarch64"));
  const auto entry = manifest["platforms"]["linux-x86_64"];
  const std::string prefix = "http://" + host;
  EXPECT_EQ(entry.value("url", ""), prefix + "/main/api/desktop/releases/0.1.87/linux-x86_64.tar.gz");
  // The signature file, Base64-encoded as the updater expects it.
  EXPECT_EQ(entry.value("signature", ""), "dW50cnVzdGVkIGNvbW1lbnQ6IHgKc2lnIDAuMS44Nwo=");

  // Strips the scheme and host so that the download path goes straight to the test server.
  const auto archive = server.request("GET", entry.value("url", "").substr(prefix.size()));
  EXPECT_EQ(archive.status, 200);
  EXPECT_EQ(archive.body, "archive 0.1.87 linux-x86_64");
  EXPECT_EQ(archive.header("content-type"), "application/gzip");
}

TEST_F(DesktopUpdate, BadQueriesAndPathsAreRefused) {
  put(server.dataDir() / "corvane-secret.tar.gz", "outside");
  // Queries without a version, with a non-version, with a target or arch containing path
  // separators, or with an empty arch give 400. The download route returns only .tar.gz archives
  // inside version folders. Signatures, release.json, missing files, non-version folders and
  // encoded "../" paths that point at the file placed above the releases folder all give 404.
  const std::pair<std::string, int> cases[] = {
      {url(""), 400},
      {url("current_version=latest"), 400},
      {url("current_version=0.1.86&target=../x"), 400},
      {url("current_version=0.1.86&target=linux&arch=x86_64/../y"), 400},
      {url("current_version=0.1.86&target=linux&arch="), 400},
      {"/main/api/desktop/releases/0.1.87/linux-x86_64.tar.gz.minisig", 404},
      {"/main/api/desktop/releases/0.1.87/release.json", 404},
      {"/main/api/desktop/releases/0.1.87/missing.tar.gz", 404},
      {"/main/api/desktop/releases/not-a-version/x.tar.gz", 404},
      {"/main/api/desktop/releases/0.1.87/..%2F..%2Fcorvane-secret.tar.gz", 404},
      {"/main/api/desktop/releases/..%2F..%2Fx/corvane-secret.tar.gz", 404},
  };
  for (const auto& [target, status] : cases) {
    SCOPED_TRACE(target);
    const auto res = server.request("GET", target);
    EXPECT_EQ(res.status, status) << res.body;
    // Both kinds of refusal, 400 and 404, must return a JSON error.
    EXPECT_TRUE(res.json().contains("error")) << res.body;
  }
  // The Host header ends up in the download addresses: only a plain host[:port] is taken.
  const auto res = server.request("GET", url("current_version=0.1.86&target=linux"), std::nullopt,
                                  {{"Host", "evil.example/x?y="}});
  EXPECT_EQ(res.status, 400) << res.body;
}

TEST_F(DesktopUpdate, DownloadAddressesFollowTheConfiguredPublicBase) {
  // The service behind a proxy: clients reach it under another name than its Host.
  ::setenv("CORVANE_PUBLIC_URL", "https://updates.example.com/desk/", 1);
  TestServer proxied(ServerSetup{false, false, false});
  ::unsetenv("CORVANE_PUBLIC_URL");
  release(proxied.dataDir() / "releases", "0.1.87", {"linux-x86_64"});
  const auto res = proxied.request("GET", url("current_version=0.1.86&target=linux"));
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.json()["platforms"]["linux-x86_64"].value("url", ""),
            "https://updates.example.com/desk/main/api/desktop/releases/0.1.87/linux-x86_64.tar.gz");
}

TEST(DesktopUpdatePublicBase, OnlyPlainHttpAddresses) {
  using main_api::normalisePublicBase;
  EXPECT_EQ(normalisePublicBase("https://updates.example.com"), "https://updates.example.com");
  EXPECT_EQ(normalisePublicBase("http://127.0.0.1:8787/"), "http://127.0.0.1:8787");
  EXPECT_EQ(normalisePublicBase("https://x.example/a/b//"), "https://x.example/a/b");
  // The rejected inputs are: empty, no scheme, a scheme other than http(s), no host, a query, a
  // fragment, dot segments and user info. Multiple trailing slashes are all removed.
  for (const char* bad : {"", "updates.example.com", "ftp://x.example", "https://", "https://x.example/?q=1",
                          "https://x.example/#f", "https://x.example/a/../b", "https://user@x.example"}) {
    EXPECT_FALSE(normalisePublicBase(bad)) << bad;
  }
}

}  // namespace
}  // namespace corvane::testing
