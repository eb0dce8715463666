// The updater service against a local endpoint: checks, downloads, events.
#include <gtest/gtest.h>

#include <condition_variable>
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

struct Fixture {
  Fixture() {
    http_global_init();
    test::spit(dir.path() / "Corvane" / "corvane", "old");
    events.set_target([this](const std::string& name, const json& detail) {
      std::lock_guard lock(m);
      if (name == kProgressEvent) seen.push_back(detail);
    });
    UpdaterOptions options{server.url("/update?v={{current_version}}&t={{target}}&a={{arch}}"),
                           "",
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
  json offer(const std::string& archive_path) {
    server.set("/update", {200, json{{"version", "0.1.87"},
                                     {"notes", "Fixes"},
                                     {"pub_date", "2025-03-01T09:15:02Z"},
                                     {"platforms",
                                      {{"linux-x86_64",
                                        {{"url", server.url(archive_path)}, {"signature", "c2lnbmF0dXJl"}}}}}}
                                    .dump()});
    auto checked = call("check");
    EXPECT_TRUE(checked.ok()) << checked.error();
    return checked.ok() ? checked.value() : json();
  }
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
  std::unique_ptr<UpdaterService> service;
};

TEST(UpdaterService, CheckAsksTheEndpointAndReadsItsAnswer) {
  Fixture f;
  f.server.set("/update", {204, ""});
  auto r = f.call("check");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r.value().is_null());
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
  for (bool announce : {true, false}) {
    Fixture f;
    const std::string archive(200000, 'x');
    f.server.set("/archive.tar.gz", {200, archive, announce, "application/octet-stream"});
    const auto offered = f.offer("/archive.tar.gz");
    const auto r = f.call("download_and_install", {{"rid", offered["rid"]}, {"onEvent", "ch7"}});
    ASSERT_FALSE(r.ok());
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
    for (std::size_t i = 1; i + 1 < f.seen.size(); ++i) {
      EXPECT_EQ(f.seen[i]["event"], "Progress");
      total += f.seen[i]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(total, archive.size());
    EXPECT_EQ(f.seen.back()["event"], "Finished");
  }
}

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

}  // namespace
}  // namespace corvane::updater
