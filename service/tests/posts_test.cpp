// Workspace posts and their comments against a real service with the demo data.
#include <gtest/gtest.h>

#include <functional>

#include "seed/demo.hpp"
#include "support.hpp"
#include "support/route_cases.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;

// The case list is ordered and each case sees the state the earlier ones left: the edits assume
// the post and comment made above still exist, and "gone" and the cascade check only hold after
// "author deletes", so cases cannot be reordered or run alone.
TEST(Posts, CreateEditDeleteRules) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  // The same account with a token bound to another workspace; the cases expect 404 from it, not
  // 403, so a post in another workspace looks the same as one that does not exist.
  auto adaOrbit = server.tokenFor("ada@demo.test", ids::kOrbitLabs);

  auto created = server.call("POST", "/main/posts", json{{"title", "Plan"}, {"content", "<p>Hi</p>"}}, ada);
  ASSERT_EQ(created.status, 201) << created.body;
  auto post = created.json().at("post");
  const std::string postId = post.at("id");
  // A new post starts with equal timestamps, which is what lets the edit case further down detect
  // that updated_at moved.
  EXPECT_EQ(post.at("created_at"), post.at("updated_at"));
  EXPECT_EQ(post.at("author_id"), ids::kAda);
  EXPECT_EQ(post.at("author_first_name"), "Ada");
  EXPECT_EQ(post.at("comment_count"), 0);

  // The comment is made before the cases run, so the count case sees exactly one comment and the
  // cascade case has a comment id to probe after the post is deleted.
  auto comment = server.call("POST", "/main/posts/" + postId + "/comments", json{{"content", "Nice"}}, linus);
  ASSERT_EQ(comment.status, 201) << comment.body;
  const std::string commentId = comment.json().at("comment").at("id");
  const std::string path = "/main/posts/" + postId;
  // 201 characters, one past the 200 limit the cases enforce.
  const std::string longTitle(201, 'x');

  // The wide-script case sends 200 copies of "é", which is 400 bytes in UTF-8, and expects 201, so
  // the title limit counts characters, not bytes. Blank titles and comments made of spaces or a
  // newline are refused, so whitespace is trimmed before the emptiness check. The content probe is
  // 204801 bytes, one past 200 × 1024. The comment probe is 4001, one past 4000.
  runCases(server, {
      {"blank title", "POST", "/main/posts", ada, json{{"title", "  "}, {"content", "<p>x</p>"}}, 400},
      {"title over 200", "POST", "/main/posts", ada, json{{"title", longTitle}, {"content", "<p>x</p>"}}, 400},
      {"200 characters of a wider script fit", "POST", "/main/posts", ada,
       json{{"title", [] { std::string t; for (int i = 0; i < 200; ++i) t += "é"; return t; }()},
            {"content", "<p>x</p>"}},
       201},
      {"blank content", "POST", "/main/posts", ada, json{{"title", "T"}, {"content", ""}}, 400},
      {"content over 200 KB", "POST", "/main/posts", ada,
       json{{"title", "T"}, {"content", std::string(200 * 1024 + 1, 'a')}}, 400},
      {"no token", "GET", "/main/posts", "", std::nullopt, 401},
      {"another workspace does not see it", "GET", path, adaOrbit, std::nullopt, 404},
      {"nor its comments", "GET", path + "/comments", adaOrbit, std::nullopt, 404},
      {"nor may edit it", "PUT", path, adaOrbit, json{{"title", "X"}, {"content", "<p>x</p>"}}, 404},
      {"only the author edits", "PUT", path, linus, json{{"title", "X"}, {"content", "<p>x</p>"}}, 403},
      {"only the author deletes", "DELETE", path, linus, std::nullopt, 403},
      {"only the commenter edits", "PUT", "/main/comments/" + commentId, ada, json{{"content", "no"}}, 403},
      {"blank comment", "POST", path + "/comments", ada, json{{"content", " \n"}}, 400},
      {"comment over 4,000", "POST", path + "/comments", ada, json{{"content", std::string(4001, 'c')}}, 400},
      {"comment count and commenters", "GET", path, linus, std::nullopt, 200,
       [](const json& b) {
         // Only the linus comment exists here, because the blank and oversized comment attempts
         // were refused.
         EXPECT_EQ(b.at("post").at("comment_count"), 1);
         EXPECT_EQ(b.at("post").at("recent_commenters").at(0).at("id"), ids::kLinus);
       }},
      {"author edits", "PUT", path, ada, json{{"title", "Plan v2"}, {"content", "<p>More</p>"}}, 200,
       [](const json& b) {
         EXPECT_EQ(b.at("post").at("title"), "Plan v2");
         // The edit must move updated_at away from created_at, which the create step set equal.
         EXPECT_NE(b.at("post").at("created_at"), b.at("post").at("updated_at"));
       }},
      {"commenter edits", "PUT", "/main/comments/" + commentId, linus, json{{"content", "Very nice"}}, 200,
       [](const json& b) {
         EXPECT_EQ(b.at("comment").at("content"), "Very nice");
         // Comments follow the same rule as posts: an edit separates updated_at from created_at.
         EXPECT_NE(b.at("comment").at("created_at"), b.at("comment").at("updated_at"));
       }},
      {"author deletes", "DELETE", path, ada, std::nullopt, 200},
      {"gone", "GET", path, ada, std::nullopt, 404},
      {"its comments went with it", "PUT", "/main/comments/" + commentId, linus, json{{"content", "x"}}, 404},
  });
}

// The demo data gives Demo Co four posts, so the post created here must be the fifth and come
// first.
TEST(Posts, ListNewestFirstWithLatestThreeDistinctCommenters) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  auto margaret = server.tokenFor("margaret@demo.test", ids::kDemoCo);

  auto seeded = server.call("GET", "/main/posts", std::nullopt, ada).json().at("posts");
  ASSERT_EQ(seeded.size(), 4u);
  auto created = server.call("POST", "/main/posts", json{{"title", "New"}, {"content", "<p>n</p>"}}, grace);
  const std::string postId = created.json().at("post").at("id");
  // Comments arrive in the order ada, linus, ada, margaret, grace. Each call must succeed, so the
  // later count of 5 is exact.
  for (const auto* token : {&ada, &linus, &ada, &margaret, &grace}) {
    ASSERT_EQ(server.call("POST", "/main/posts/" + postId + "/comments", json{{"content", "c"}}, *token).status, 201);
  }
  auto list = server.call("GET", "/main/posts", std::nullopt, linus).json().at("posts");
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list.at(0).at("id"), postId);
  EXPECT_EQ(list.at(0).at("comment_count"), 5);
  std::vector<std::string> commenters;
  for (const auto& c : list.at(0).at("recent_commenters")) commenters.push_back(c.at("id"));
  // The three newest distinct commenters, newest first: grace (5th), margaret (4th), ada (3rd).
  // Ada's first comment is a duplicate, and linus is the fourth distinct name, so he is left out.
  EXPECT_EQ(commenters, (std::vector<std::string>{ids::kGrace, ids::kMargaret, ids::kAda}));
  for (std::size_t i = 1; i < list.size(); ++i) {
    // Timestamps are compared as strings, which matches time order only because they share one
    // fixed-width text format.
    EXPECT_GE(list.at(i - 1).at("created_at").get<std::string>(), list.at(i).at("created_at").get<std::string>());
  }
  auto comments = server.call("GET", "/main/posts/" + postId + "/comments", std::nullopt, ada).json().at("comments");
  ASSERT_EQ(comments.size(), 5u);
  // The comment list is also newest first: grace commented last and is at index 0.
  EXPECT_EQ(comments.at(0).at("author_id"), ids::kGrace);
}

}  // namespace
}  // namespace corvane::testing
