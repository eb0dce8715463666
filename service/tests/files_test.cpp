// GET /main/files against the demo seed: who sees which files, the filters
// and the paging rules.
#include <gtest/gtest.h>

#include "seed/demo.hpp"
#include "support.hpp"
#include "support/route_cases.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;

// Drives the file list as ada and linus, both bound to the demo company, and compares what each
// sees before checking the filters and the refused queries.
TEST(FilesTest, ListsReadableFilesWithTheirFilters) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  // Reads every page for one token and extra query, starting at page 1 with limit 100 and stopping
  // at the first page whose pagination.hasMore is false. The checks below therefore see a whole
  // result, not one page.
  auto all = [&](const std::string& token, const std::string& query) {
    std::vector<json> files;
    for (int page = 1;; ++page) {
      auto res = server.call("GET", "/main/files?limit=100&page=" + std::to_string(page) + query, std::nullopt, token);
      EXPECT_EQ(res.status, 200) << res.body;
      auto body = res.json();
      for (auto& f : body.at("files")) files.push_back(f);
      if (!body.at("pagination").at("hasMore").get<bool>()) break;
    }
    return files;
  };

  auto adaFiles = all(ada, "");
  EXPECT_GE(adaFiles.size(), 55u);
  auto linusFiles = all(linus, "");
  // linus must see strictly fewer files, and none from leadership or the ada–grace direct
  // messages, channels he is refused in elsewhere in these tests.
  EXPECT_LT(linusFiles.size(), adaFiles.size());
  for (const auto& f : linusFiles) {
    EXPECT_NE(f.at("channel_id"), ids::kDemoLeadership);
    EXPECT_NE(f.at("channel_id"), ids::kDemoDmAdaGrace);
  }
  // Newest first, ties by id.
  for (std::size_t i = 1; i < adaFiles.size(); ++i) {
    auto a = adaFiles[i - 1].at("uploaded_at").get<std::string>();
    auto b = adaFiles[i].at("uploaded_at").get<std::string>();
    // uploaded_at is compared as strings, so this holds only while its text order is time order.
    // Equal times must come in descending id order.
    EXPECT_TRUE(a > b || (a == b && adaFiles[i - 1].at("id").get<std::string>() > adaFiles[i].at("id").get<std::string>()));
  }

  // "%" and "_" are the text itself, not wildcards.
  auto percent = all(ada, "&searchQuery=100%25");
  // 100%25 decodes to the search text 100%, which must match exactly one name, not every name
  // starting with 100.
  ASSERT_EQ(percent.size(), 1u);
  EXPECT_EQ(percent[0].at("name"), "100%_done.png");
  // %25_ decodes to %_, which only 100%_done.png contains. As wildcards it would match any name of
  // two or more characters.
  EXPECT_EQ(all(ada, "&searchQuery=%25_").size(), 1u);
  // An upper-case query still finds the lower-case name, so the match ignores letter case.
  auto roadmap = all(ada, "&searchQuery=ROADMAP-q3");
  ASSERT_EQ(roadmap.size(), 1u);
  EXPECT_EQ(roadmap[0].at("name"), "roadmap-q3.pdf");

  std::map<std::string, std::size_t> byType;
  for (const char* type : {"images", "videos", "audio", "documents"}) {
    auto files = all(ada, std::string("&fileType=") + type);
    byType[type] = files.size();
    EXPECT_FALSE(files.empty()) << type;
    for (const auto& f : files) {
      auto ct = f.at("content_type").get<std::string>();
      // rfind(prefix, 0) == 0 is a starts-with test on the content type.
      bool media = ct.rfind("image/", 0) == 0 || ct.rfind("video/", 0) == 0 || ct.rfind("audio/", 0) == 0;
      if (std::string(type) == "documents") {
        EXPECT_FALSE(media) << ct;
      }
      if (std::string(type) == "images") {
        EXPECT_EQ(ct.rfind("image/", 0), 0u) << ct;
      }
    }
  }
  // The four filtered counts must add up to the unfiltered count, as they do when each file falls
  // in exactly one category.
  EXPECT_EQ(byType["images"] + byType["videos"] + byType["audio"] + byType["documents"], adaFiles.size());

  auto engineering = all(ada, "&channelId=0d000000-0000-4000-8000-000000000203");
  EXPECT_FALSE(engineering.empty());
  // Every file returned for this channel id reports the channel name engineering.
  for (const auto& f : engineering) EXPECT_EQ(f.at("channel_name"), "engineering");

  // Pages count from 1 and limit stops at 100. A channel the caller cannot read gives 403, another
  // workspace's channel gives 404, and an empty search still reports one page with hasMore false.
  runCases(server, {
      {"page 0", "GET", "/main/files?page=0", ada, std::nullopt, 400},
      {"limit above 100", "GET", "/main/files?limit=101", ada, std::nullopt, 400},
      {"unknown type", "GET", "/main/files?fileType=spreadsheets", ada, std::nullopt, 400},
      {"a channel linus cannot read", "GET", std::string("/main/files?channelId=") + ids::kDemoLeadership, linus, std::nullopt, 403},
      {"a channel of another workspace", "GET", std::string("/main/files?channelId=") + ids::kOrbitGeneral, ada, std::nullopt, 404},
      {"no token", "GET", "/main/files", "", std::nullopt, 401},
      {"an empty result still has one page", "GET", "/main/files?searchQuery=no-such-file", ada, std::nullopt, 200,
       [](const json& body) {
         EXPECT_TRUE(body.at("files").empty());
         EXPECT_EQ(body.at("pagination").at("totalPages"), 1);
         EXPECT_FALSE(body.at("pagination").at("hasMore").get<bool>());
       }},
  });
}

}  // namespace
}  // namespace corvane::testing
