// The updater service against a local endpoint: checks, downloads, events.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <optional>

#include "core/updater/http_fetch.h"
#include "core/updater/updater_service.h"
#include "local_http.h"
#include "test_files.h"
#include "service_call.h"
#include "test_log.h"

namespace corvane::updater {
namespace {

using nlohmann::json;

// Builds an install folder holding an executable with the bytes "old" and the marker file, plus a
// local HTTP server and an UpdaterService on both. The last option replaces the folder swap: it
// only sets swapped and reports success. With the default empty public key, every download ends in
// the "no public key" refusal.
struct Fixture {
  explicit Fixture(std::string public_key = "") {
    http_global_init();
    test::spit(dir.path() / "Corvane" / "corvane", "old");
    test::spit(dir.path() / "Corvane" / kAppMarker, "");
    // Only progress events are kept. The lock guards seen, which tests read through event_names or
    // by taking m themselves.
    events.set_target([this](const std::string& name, const json& detail) {
      std::lock_guard lock(m);
      if (name == kProgressEvent) seen.push_back(detail);
    });
    // The endpoint uses all three placeholders, so a test can see them filled as
    // v=0.1.86&t=linux&a=x86_64 from the running version, target and arch given here.
    UpdaterOptions options{server.url("/update?v={{current_version}}&t={{target}}&a={{arch}}"),
                           std::move(public_key),
                           "0.1.86",
                           "linux",
                           "x86_64",
                           dir.path() / "Corvane",
                           "corvane",
                           [this](const std::filesystem::path&, const std::filesystem::path&) -> Result<Unit> {
                             swapped = true;
                             return Unit{};
                           }};
    service = std::make_unique<UpdaterService>(std::move(options), events, log);
  }
  Result<json> call(std::string_view command, const json& args = json::object()) {
    return test::call_service(*service, command, args);
  }
  // Publishes a 0.1.87 manifest whose linux-x86_64 entry points at archive_path on the same
  // server, then checks. The check accepts the default signature text; it is read only when the
  // download is verified.
  json offer(const std::string& archive_path, const std::string& signature = "c2lnbmF0dXJl") {
    server.set("/update", {200, json{{"version", "0.1.87"},
                                     {"notes", "Fixes"},
                                     {"pub_date", "2025-03-01T09:15:02Z"},
                                     {"platforms",
                                      {{"linux-x86_64",
                                        {{"url", server.url(archive_path)}, {"signature", signature}}}}}}
                                    .dump()});
    auto checked = call("check");
    EXPECT_TRUE(checked.ok()) << checked.error();
    // Returns null on failure, so the caller carries on after the recorded EXPECT failure.
    return checked.ok() ? checked.value() : json();
  }
  // Copies the event names under the lock, since the event target may still be appending.
  std::vector<std::string> event_names() {
    std::lock_guard lock(m);
    std::vector<std::string> names;
    for (const auto& e : seen) names.push_back(e.value("event", ""));
    return names;
  }

  test::TempDir dir;
  test::LocalHttp server;
  Logger log;
  PageEvents events;
  std::mutex m;
  std::vector<json> seen;
  bool swapped = false;
  // Declared last, so it is built after, and destroyed before, the log and events it is given.
  std::unique_ptr<UpdaterService> service;
};

// A 204 gives null, and a 500 fails even with a body. An offer yields version, currentVersion,
// date from pub_date, body from notes, and an integer rid handle for later calls.
TEST(UpdaterService, CheckAsksTheEndpointAndReadsItsAnswer) {
  Fixture f;
  f.server.set("/update", {204, ""});
  auto r = f.call("check");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r.value().is_null());
  // The last request target shows each placeholder filled.
  EXPECT_EQ(f.server.targets().back(), "/update?v=0.1.86&t=linux&a=x86_64");

  f.server.set("/update", {500, R"({"error":"down"})"});
  r = f.call("check");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "update endpoint did not respond with a successful status code");

  const auto offered = f.offer("/archive.tar.gz");
  EXPECT_EQ(offered.value("version", ""), "0.1.87");
  EXPECT_EQ(offered.value("currentVersion", ""), "0.1.86");
  EXPECT_EQ(offered.value("date", ""), "2025-03-01T09:15:02Z");
  EXPECT_EQ(offered.value("body", ""), "Fixes");
  EXPECT_TRUE(offered.contains("rid") && offered["rid"].is_number_integer());
}

// A 404 on the archive fails the call before any progress event, not even Started, and the swap
// never runs.
TEST(UpdaterService, DownloadStatusFailureIsReportedAndNothingInstalled) {
  Fixture f;
  const auto offered = f.offer("/missing.tar.gz");
  const auto r = f.call("download_and_install", {{"rid", offered["rid"]}, {"onEvent", "ch1"}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Download request failed with status: 404");
  EXPECT_FALSE(f.swapped);
  EXPECT_TRUE(f.event_names().empty());
}

TEST(UpdaterService, ProgressEventsThenAnUnverifiedArchiveIsRefused) {
  // announce decides whether the server sends the body's length: with it, Started carries
  // contentLength, and without it, that key is absent.
  for (bool announce : {true, false}) {
    Fixture f;
    const std::string archive(200000, 'x');
    f.server.set("/archive.tar.gz", {200, archive, announce, "application/octet-stream"});
    const auto offered = f.offer("/archive.tar.gz");
    const auto r = f.call("download_and_install", {{"rid", offered["rid"]}, {"onEvent", "ch7"}});
    ASSERT_FALSE(r.ok());
    // The download completes, with Finished sent, and only then is it refused for lack of a key;
    // the installed executable still reads "old".
    EXPECT_EQ(r.error(), "no public key is configured to verify updates");
    EXPECT_FALSE(f.swapped);
    EXPECT_EQ(test::slurp(f.dir.path() / "Corvane" / "corvane"), "old");

    std::lock_guard lock(f.m);
    ASSERT_GE(f.seen.size(), 3u);
    EXPECT_EQ(f.seen.front()["event"], "Started");
    EXPECT_EQ(f.seen.front()["id"], "ch7");
    if (announce) {
      EXPECT_EQ(f.seen.front()["data"]["contentLength"], archive.size());
    } else {
      EXPECT_FALSE(f.seen.front()["data"].contains("contentLength"));
    }
    std::size_t total = 0;
    // Every event between the first and the last must be Progress. For five events, indexes 1 to 3
    // are summed, and their chunkLength values must add up to the 200000 bytes served.
    for (std::size_t i = 1; i + 1 < f.seen.size(); ++i) {
      EXPECT_EQ(f.seen[i]["event"], "Progress");
      total += f.seen[i]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(total, archive.size());
    EXPECT_EQ(f.seen.back()["event"], "Finished");
  }
}

// Each call needs the rid from a check: a missing or unknown rid fails, and install before a
// download fails. A failed download leaves the handle usable, so the same 404 comes back twice.
TEST(UpdaterService, HandlesAreNeededAndStayValidForRetries) {
  Fixture f;
  EXPECT_EQ(f.call("download_and_install", {{"rid", 1}}).error(), "no update with this handle: check for updates first");
  EXPECT_EQ(f.call("install", json::object()).error(), "no update with this handle: check for updates first");
  const auto offered = f.offer("/missing.tar.gz");
  EXPECT_EQ(f.call("install", {{"rid", offered["rid"]}}).error(), "the update has not been downloaded yet");
  // A failed installation can be retried with the same handle.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(f.call("download_and_install", {{"rid", offered["rid"]}}).error(),
              "Download request failed with status: 404");
  }
  EXPECT_FALSE(f.swapped);
}

TEST(UpdaterTransport, OnlyHttpsOrThisMachine) {
  const std::pair<const char*, bool> cases[] = {
      {"https://updates.example.com/x", true},   {"HTTPS://updates.example.com/x", true},
      {"http://127.0.0.1:8787/main", true},      {"http://127.1.2.3/x", true},
      {"http://localhost:9/x", true},            {"http://[::1]:9/x", true},
      {"http://updates.example.com/x", false},   {"http://127.0.0.1.evil.example/x", false},
      {"http://192.0.2.1/x", false},             {"ftp://127.0.0.1/x", false},
      {"file:///tmp/x.tar.gz", false},           {"not an address", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(check_update_address(url).ok(), allowed) << url;
  // Leaving loopback http for https elsewhere is allowed. Going from https to plain http is
  // refused even on this machine.
  EXPECT_TRUE(check_redirect("http://127.0.0.1/a", "https://cdn.example.com/b").ok());
  EXPECT_FALSE(check_redirect("https://127.0.0.1/a", "http://127.0.0.1/b").ok());
  EXPECT_FALSE(check_redirect("https://updates.example.com/a", "http://localhost/b").ok());
}

TEST(UpdaterTransport, RedirectsAreFollowedOnlyWhereTheRuleAllows) {
  http_global_init();
  test::LocalHttp server;
  // The fields are status, body, length flag, content type and extra headers. The relative
  // Location is resolved against the server and followed.
  server.set("/moved", {302, "", true, "text/plain", "Location: /here\r\n"});
  server.set("/here", {200, "arrived"});
  server.set("/away", {302, "", true, "text/plain", "Location: http://192.0.2.1/x\r\n"});
  FetchRequest request;
  request.url = server.url("/moved");
  auto got = http_get(request);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(got.value().body, "arrived");

  // Refused before any connection is made: 192.0.2.1 is never asked.
  request.url = server.url("/away");
  got = http_get(request);
  ASSERT_FALSE(got.ok());
  // The redirect target fails the address rule, so the request ends with that rule's message.
  EXPECT_EQ(got.error(), "updates are only fetched over https (plain http only from this machine)");
  request.url = "http://192.0.2.1/update";
  // A direct request to the same kind of address is refused too.
  EXPECT_FALSE(http_get(request).ok());
}

// Signs `archive` with the minisign tool under `comment`; the Base64 signature file.
std::string sign(const std::filesystem::path& key, const std::filesystem::path& archive, const std::string& comment) {
  const auto sig = archive.string() + ".minisig";
  // Cleared first so that a failed signing cannot leave an earlier signature to be read.
  std::filesystem::remove(sig);
  // minisign flags: -S signs, -s names the secret key, -m the file, -x the signature output and -t
  // the trusted comment that check_signed_release reads.
  const std::string command = "minisign -S -s '" + key.string() + "' -m '" + archive.string() + "' -x '" + sig +
                              "' -t '" + comment + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  // The signature file is sent Base64-encoded as the manifest's signature.
  return test::base64(test::slurp(sig));
}

// A folder beside the fixtures' own (which each clear the test's temporary folder).
struct KeyDir {
  // The folder is named per process and removed both before use and afterwards.
  KeyDir() : path_(std::filesystem::temp_directory_path() / ("corvane-keys-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~KeyDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path path_;
};

TEST(UpdaterService, TheSignatureMustNameTheOfferedNewerRelease) {
  KeyDir keys;
  // -G makes a key pair without a password (-W), overwriting (-f) the public (-p) and secret (-s)
  // key files.
  ASSERT_EQ(std::system(("minisign -G -W -f -p '" + (keys.path() / "k.pub").string() + "' -s '" +
                         (keys.path() / "k.key").string() + "' >/dev/null 2>&1")
                            .c_str()),
            0);
  // A genuine release folder: the executable and the marker.
  test::spit(keys.path() / "release" / "corvane", "new");
  // owner_all gives the owner execute permission, so the archive's entry is runnable.
  std::filesystem::permissions(keys.path() / "release" / "corvane", std::filesystem::perms::owner_all);
  test::spit(keys.path() / "release" / kAppMarker, "");
  const auto archive = keys.path() / "release.tar.gz";
  // Archiving "." from inside the folder puts the executable and marker at the archive's root.
  ASSERT_EQ(std::system(("tar -C '" + (keys.path() / "release").string() + "' -czf '" + archive.string() + "' .")
                            .c_str()),
            0);
  // The service takes the public key file Base64-encoded.
  const auto public_key = test::base64(test::slurp(keys.path() / "k.pub"));

  // An older genuine release offered as the newer one, and one for another
  // platform: refused after the download, nothing installed.
  for (const char* comment : {"corvane 0.1.85 linux-x86_64", "corvane 0.1.87 darwin-aarch64"}) {
    Fixture f(public_key);
    f.server.set("/archive.tar.gz", {200, test::slurp(archive), true, "application/gzip"});
    const auto offered = f.offer("/archive.tar.gz", sign(keys.path() / "k.key", archive, comment));
    const auto r = f.call("download_and_install", {{"rid", offered["rid"]}});
    ASSERT_FALSE(r.ok()) << comment;
    EXPECT_TRUE(r.error().find("not the offered 0.1.87") != std::string::npos ||
                r.error().find("not linux-x86_64") != std::string::npos)
        << r.error();
    EXPECT_FALSE(f.swapped);
    EXPECT_EQ(test::slurp(f.dir.path() / "Corvane" / "corvane"), "old");
  }
  Fixture f(public_key);
  f.server.set("/archive.tar.gz", {200, test::slurp(archive), true, "application/gzip"});
  // With the matching comment, verification passes and the swap function is reached.
  const auto offered = f.offer("/archive.tar.gz", sign(keys.path() / "k.key", archive, "corvane 0.1.87 linux-x86_64"));
  const auto r = f.call("download_and_install", {{"rid", offered["rid"]}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(f.swapped);
}

}  // namespace
}  // namespace corvane::updater
