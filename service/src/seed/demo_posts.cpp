/*
 * Seeds Demo Co's posts and their comments from two fixed tables. Each entry carries an age rather
 * than a timestamp, and seedDemoPosts turns ages into times before now. Every row is written with
 * INSERT OR IGNORE, so rows whose ids already exist are kept as they are. Posts are inserted
 * before the comments that name them.
 */
#include "seed/demo_posts.hpp"

#include <string>
#include <vector>

#include "seed/demo.hpp"
#include "seed/demo_time.hpp"

namespace corvane::seed {

namespace {

using namespace demo_ids;

// One post row; the org is always kDemoCo and is supplied at insert time.
struct SeedPost {
  const char* id;
  const char* author;
  const char* title;
  std::string content;
  std::int64_t ageMs;      // how long before `now` it was written
  std::int64_t editedAgo;  // 0: never edited
};

// One post comment. post must be an id from posts(), and created and updated times are set equal.
struct SeedComment {
  const char* id;
  const char* post;
  const char* author;
  const char* content;
  std::int64_t ageMs;
};

// Builds the long review body: an intro, then the same paragraph and list under each of five
// headings, and a closing quote.
std::string longBody() {
  std::string body =
      "<h1>Quarterly engineering review</h1><p>This quarter we focused on reliability, the "
      "sync engine and the first version of the desktop client. What follows is the long "
      "version; the short one is: <strong>we shipped</strong>.</p>";
  const char* sections[] = {"Reliability", "Sync engine", "Desktop client", "Hiring", "Next quarter"};
  for (const char* section : sections) {
    body += std::string("<h2>") + section + "</h2>";
    body +=
        "<p>We set ourselves three goals here and met two of them. The third moved to next "
        "quarter once we learned how much of the work hid behind the first two. The numbers "
        "below are from the dashboards at the end of the quarter.</p>"
        "<ul><li><p>Incidents: down from seven to two</p></li><li><p>Median latency: 84 ms</p>"
        "</li><li><p>Open bugs older than a month: 11</p></li></ul>";
  }
  body += "<blockquote><p>Make it work, make it right, make it fast.</p></blockquote>";
  return body;
}

// Rebuilt on every call, which runs longBody() each time; this order is the insert order.
std::vector<SeedPost> posts() {
  return {
      {"0d000000-0000-4000-a000-000000000001", kAda, "Welcome to Demo Co posts",
       "<h1>Welcome!</h1><p>Posts are for things worth keeping: decisions, how-tos and "
       "announcements. A few ground rules:</p><ul><li><p>Give it a clear title</p></li>"
       "<li><p>Say <em>why</em>, not just what</p></li><li><p>Comment instead of starting a new "
       "post</p></li></ul>",
       4 * kDayMs, 0},
      {"0d000000-0000-4000-a000-000000000002", kGrace, "How we cut a release",
       "<h2>Release checklist</h2><ol><li><p>Freeze <code>main</code> on Friday</p></li>"
       "<li><p>Run the full suite</p></li><li><p>Tag and publish</p></li></ol>"
       "<h3>The tag command</h3><pre><code class=\"language-bash\">git tag -s v1.4.0 -m \"Release 1.4.0\"\n"
       "git push origin v1.4.0</code></pre><p>See <a href=\"https://example.com/releases\">the "
       "release notes</a> for the rest.</p>",
       3 * kDayMs, 2 * kDayMs},
      {"0d000000-0000-4000-a000-000000000003", kLinus, "Quarterly engineering review", longBody(),
       2 * kDayMs, 0},
      {"0d000000-0000-4000-a000-000000000004", kMargaret, "Lunch and learn on Thursday",
       "<p>I'll walk through how the <strong>guidance computer</strong> handled overloads. Bring "
       "questions!</p><hr><p>Room 2, 12:30.</p>",
       5 * kHourMs, 0},
  };
}

// These post ids are repeated as literals and must match those in posts(). Each comment is dated
// after its post: for example, the first is 4 days less 2 hours old, two hours after the 4-day-old
// welcome post.
std::vector<SeedComment> comments() {
  const char* welcome = "0d000000-0000-4000-a000-000000000001";
  const char* release = "0d000000-0000-4000-a000-000000000002";
  const char* review = "0d000000-0000-4000-a000-000000000003";
  return {
      {"0d000000-0000-4000-a100-000000000001", welcome, kGrace, "Great idea, thanks for setting this up.", 4 * kDayMs - 2 * kHourMs},
      {"0d000000-0000-4000-a100-000000000002", welcome, kLinus, "Will posts support drafts?", 4 * kDayMs - 3 * kHourMs},
      {"0d000000-0000-4000-a100-000000000003", welcome, kMargaret, "Love the ground rules.", 3 * kDayMs},
      {"0d000000-0000-4000-a100-000000000004", release, kAda, "Can we add the changelog step?", 3 * kDayMs - kHourMs},
      {"0d000000-0000-4000-a100-000000000005", release, kLinus, "Signed tags, finally.", 2 * kDayMs - kHourMs},
      {"0d000000-0000-4000-a100-000000000006", review, kAda, "Impressive quarter. The latency work shows.", kDayMs},
      {"0d000000-0000-4000-a100-000000000007", review, kGrace, "Which of the three goals moved?", 20 * kHourMs},
  };
}

}  // namespace

void seedDemoPosts(db::Connection& conn, std::int64_t now) {
  // One prepared statement serves all posts, and reset clears the previous run before each bind.
  auto post = conn.prepare(
      "INSERT OR IGNORE INTO posts (id, org_id, author_id, title, content, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)");
  for (const auto& p : posts()) {
    const std::int64_t created = now - p.ageMs;
    post.reset();
    // A nonzero editedAgo puts updated_at that many ms before now; otherwise updated_at equals
    // created_at. For example, the release post is created 3 days ago and updated 2 days ago.
    post.bindAll(p.id, kDemoCo, p.author, p.title, p.content, created, p.editedAgo ? now - p.editedAgo : created);
    post.run();
  }
  auto comment = conn.prepare(
      "INSERT OR IGNORE INTO post_comments (id, post_id, author_id, content, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?)");
  for (const auto& c : comments()) {
    comment.reset();
    // Both created_at and updated_at get now - ageMs, so the seeded comments appear unedited.
    comment.bindAll(c.id, c.post, c.author, c.content, now - c.ageMs, now - c.ageMs);
    comment.run();
  }
}

}  // namespace corvane::seed
