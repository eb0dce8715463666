// Full-text search against a real service: the index follows every write,
// results respect who may read what, and the query syntax works end to end.
#include <gtest/gtest.h>

#include <set>

#include "seed/demo.hpp"
#include "support.hpp"
#include "util/ids.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;

// Percent-encodes a query for the URL. Bytes go one at a time, so a multi-byte UTF-8 character
// becomes several %XX groups.
std::string urlEncoded(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    // These are the unreserved characters of RFC 3986, kept as they are; everything else,
    // including space, quote and '#', is escaped.
    if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high four bits pick the first hex digit and the low four the second, so '@' (0x40)
      // becomes "%40" and a space (0x20) becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// `extra` is appended raw after the encoded q, so callers pass their own "&key=value" pairs. A
// non-200 response fails the test at this point.
json searchFor(TestServer& server, const std::string& token, const std::string& q, const std::string& extra = "") {
  auto res = server.call("GET", "/chat/search?q=" + urlEncoded(q) + extra, std::nullopt, token);
  EXPECT_EQ(res.status, 200) << q << ": " << res.body;
  // On failure an empty results array is returned, so callers that read "results" still run and
  // report their own mismatches instead of throwing.
  return res.status == 200 ? res.json() : json{{"results", json::array()}};
}

// "kind:id" of each result, in order.
std::vector<std::string> found(TestServer& server, const std::string& token, const std::string& q,
                               const std::string& extra = "") {
  // Each entry is "kind:id", so hits of different kinds that share an id stay distinct.
  std::vector<std::string> out;
  const auto page = searchFor(server, token, q, extra);
  for (const auto& r : page.at("results")) {
    out.push_back(r.at("kind").get<std::string>() + ":" + r.at("id").get<std::string>());
  }
  return out;
}

// attachmentIds is only sent when attachments are given. On a status other than 201 the returned
// id is empty.
std::string postMessage(TestServer& server, const std::string& token, const std::string& channelId,
                        const std::string& html, const std::vector<std::string>& attachments = {}) {
  json body{{"text", html}};
  if (!attachments.empty()) body["attachmentIds"] = attachments;
  auto res = server.call("POST", "/chat/channels/" + channelId + "/messages", body, token);
  EXPECT_EQ(res.status, 201) << res.body;
  return res.status == 201 ? res.json().at("message").at("id").get<std::string>() : std::string();
}

// One service instance runs throughout, so every step depends on the writes before it: post, edit,
// reply, delete, membership change, post edits and channel deletion.
TEST(Search, IndexFollowsEveryWrite) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  const std::string general = ids::kDemoGeneral;

  // Tags stripped and entities decoded; the snippet is plain text with
  // ranges in UTF-16 units (the emoji counts two).
  auto id = postMessage(server, ada, general, "<p>Ünïcode 😀 <strong>quokka</strong> &amp; co</p>");
  // Ada writes and Linus searches, so the hit also shows that another member of a public channel
  // can find it.
  auto hits = searchFor(server, linus, "quokka").at("results");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].at("kind"), "message");
  EXPECT_EQ(hits[0].at("messageId"), id);
  EXPECT_EQ(hits[0].at("channelId"), general);
  EXPECT_EQ(hits[0].at("channelName"), "general");
  EXPECT_EQ(hits[0].at("authorId"), ids::kAda);
  EXPECT_EQ(hits[0].at("authorName"), "Ada Lovelace");
  EXPECT_EQ(hits[0].at("snippet"), "Ünïcode 😀 quokka & co");
  // Ranges count UTF-16 units: seven letters, a space, two units for the emoji and a space put
  // "quokka" at 11, and six letters end it at 17.
  EXPECT_EQ(hits[0].at("ranges"), json::parse("[[11, 17]]"));
  // The tag name "strong" and the entity name "amp" come from the markup, not the text, so neither
  // may match.
  EXPECT_TRUE(found(server, linus, "strong quokka").empty());
  EXPECT_TRUE(found(server, linus, "quokka amp").empty());

  auto edited = server.call("POST", "/chat/channels/" + general + "/messages/" + id + "/edit",
                            json{{"text", "<p>walrus only</p>"}}, ada);
  ASSERT_EQ(edited.status, 200) << edited.body;
  // An edit must replace the indexed text, not add to it; the old word is gone and only the new
  // one matches.
  EXPECT_TRUE(found(server, linus, "quokka").empty());
  EXPECT_EQ(found(server, linus, "walrus"), std::vector<std::string>{"message:" + id});

  // A reply is found under its thread; deleting the message takes both away.
  auto reply = server.call("POST", "/chat/channels/" + general + "/threads",
                           json{{"parentMessageId", id}, {"text", "<p>ibex reply</p>"}}, linus);
  ASSERT_EQ(reply.status, 201) << reply.body;
  auto replyHits = searchFor(server, ada, "ibex").at("results");
  ASSERT_EQ(replyHits.size(), 1u);
  EXPECT_EQ(replyHits[0].at("kind"), "thread_reply");
  EXPECT_EQ(replyHits[0].at("messageId"), id);
  // For a reply, id is the thread's id and messageId points to the parent message.
  EXPECT_EQ(replyHits[0].at("threadId"), replyHits[0].at("id"));
  // Deleting the parent message must remove its thread reply from the index as well, which is why
  // "ibex" is checked next.
  auto removed = server.call("DELETE", "/chat/channels/" + general + "/messages/" + id, std::nullopt, ada);
  ASSERT_EQ(removed.status, 200) << removed.body;
  EXPECT_TRUE(found(server, linus, "walrus").empty());
  EXPECT_TRUE(found(server, ada, "ibex").empty());

  // A private channel's messages follow its membership.
  postMessage(server, ada, ids::kDemoDesign, "<p>okapi sketches</p>");
  EXPECT_TRUE(found(server, linus, "okapi").empty());
  auto invited = server.call("POST", "/chat/channels/" + std::string(ids::kDemoDesign) + "/invite",
                             json{{"userId", ids::kLinus}}, ada);
  ASSERT_EQ(invited.status, 200) << invited.body;
  EXPECT_EQ(found(server, linus, "okapi").size(), 1u);
  {
    // Membership is removed straight in the database, with no route involved, and the search still
    // hides the message. Read access is therefore judged when the search runs.
    auto conn = server.services().db.lock();
    conn->prepare("DELETE FROM channel_members WHERE channel_id = ? AND user_id = ?")
        .bindAll(ids::kDemoDesign, ids::kLinus)
        .run();
  }
  EXPECT_TRUE(found(server, linus, "okapi").empty());

  // Posts: title and body, edits and deletion.
  auto post = server.call("POST", "/main/posts", json{{"title", "Marmot roadmap"}, {"content", "<p>tapir</p>"}}, ada);
  ASSERT_EQ(post.status, 201) << post.body;
  const std::string postId = post.json().at("post").at("id");
  auto postHits = searchFor(server, linus, "marmot").at("results");
  ASSERT_EQ(postHits.size(), 1u);
  EXPECT_EQ(postHits[0].at("kind"), "post");
  EXPECT_EQ(postHits[0].at("postId"), postId);
  EXPECT_EQ(postHits[0].at("title"), "Marmot roadmap");
  // Posts belong to no channel, so channelId comes back null.
  EXPECT_TRUE(postHits[0].at("channelId").is_null());
  ASSERT_EQ(server.call("PUT", "/main/posts/" + postId, json{{"title", "Plan"}, {"content", "<p>tapir</p>"}}, ada).status,
            200);
  // The title is indexed as well as the body; once the title changes, the old title word finds
  // nothing while the body word still does.
  EXPECT_TRUE(found(server, linus, "marmot").empty());
  EXPECT_EQ(found(server, linus, "tapir").size(), 1u);
  ASSERT_EQ(server.call("DELETE", "/main/posts/" + postId, std::nullopt, ada).status, 200);
  EXPECT_TRUE(found(server, linus, "tapir").empty());

  // Deleting a channel takes its messages out of the index.
  auto channel = server.call("POST", "/chat/channels", json{{"name", "tmp-search"}, {"orgId", ids::kDemoCo}}, ada);
  ASSERT_EQ(channel.status, 201) << channel.body;
  const std::string tmp = channel.json().at("channel").at("id");
  postMessage(server, ada, tmp, "<p>gecko</p>");
  EXPECT_EQ(found(server, ada, "gecko").size(), 1u);
  ASSERT_EQ(server.call("DELETE", "/chat/channels/" + tmp, std::nullopt, ada).status, 200);
  EXPECT_TRUE(found(server, ada, "gecko").empty());
  {
    auto conn = server.services().db.lock();
    // Deleting the channel must leave no index rows behind, not just hide them from results.
    auto st = conn->prepare("SELECT COUNT(*) FROM search_entries WHERE channel_id = ?");
    st.bindAll(tmp);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.integer(0), 0);
  }
}

TEST(Search, OnlyWhatTheCallerMayRead) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  auto margaret = server.tokenFor("margaret@demo.test", ids::kDemoCo);
  // The same people in a second workspace: results must stay inside the workspace the token was
  // issued for.
  auto adaOrbit = server.tokenFor("ada@demo.test", ids::kOrbitLabs);
  auto graceOrbit = server.tokenFor("grace@demo.test", ids::kOrbitLabs);

  auto inGeneral = postMessage(server, ada, ids::kDemoGeneral, "<p>zirconia public</p>");
  auto inLeadership = postMessage(server, ada, ids::kDemoLeadership, "<p>zirconia board secret</p>");
  auto inDm = postMessage(server, grace, ids::kDemoDmAdaGrace, "<p>zirconia between us</p>");
  auto inOrbit = postMessage(server, graceOrbit, ids::kOrbitGeneral, "<p>zirconia orbit</p>");
  auto post = server.call("POST", "/main/posts", json{{"title", "zirconia memo"}, {"content", "<p>x</p>"}}, ada);
  ASSERT_EQ(post.status, 201);
  const std::string postHit = "post:" + post.json().at("post").at("id").get<std::string>();
  auto m = [](const std::string& id) { return "message:" + id; };

  struct AccessCase {
    const char* who;
    std::string token;
    std::set<std::string> expected;
  };
  const AccessCase cases[] = {
      {"ada reads her channels, DM and posts", ada, {m(inGeneral), m(inLeadership), m(inDm), postHit}},
      {"grace too", grace, {m(inGeneral), m(inLeadership), m(inDm), postHit}},
      {"linus never sees leadership or their DM", linus, {m(inGeneral), postHit}},
      {"margaret neither", margaret, {m(inGeneral), postHit}},
      {"the other workspace sees only its own", adaOrbit, {m(inOrbit)}},
      {"grace there too", graceOrbit, {m(inOrbit)}},
  };
  // Compared as sets, because this test is about which results are visible, not their order.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    auto hits = found(server, c.token, "zirconia");
    EXPECT_EQ(std::set<std::string>(hits.begin(), hits.end()), c.expected);
  }
  // Leadership's words themselves never reach linus.
  EXPECT_TRUE(found(server, linus, "secret").empty());

  // Scoped to a channel: only there; a channel the caller may not read is refused.
  EXPECT_EQ(found(server, ada, "zirconia", "&channelId=" + std::string(ids::kDemoLeadership)),
            std::vector<std::string>{m(inLeadership)});
  // The per-channel route returns only hits from that channel, even though "zirconia" also matches
  // elsewhere for Grace.
  auto channelRoute = server.call("GET", "/chat/channels/" + std::string(ids::kDemoGeneral) + "/messages/search?q=zirconia",
                                  std::nullopt, grace);
  ASSERT_EQ(channelRoute.status, 200) << channelRoute.body;
  ASSERT_EQ(channelRoute.json().at("results").size(), 1u);
  EXPECT_EQ(channelRoute.json().at("results")[0].at("id"), inGeneral);

  const std::string leadership = ids::kDemoLeadership;
  struct StatusCase {
    const char* name;
    std::string target;
    std::string token;
    int status;
  };
  // A channel that exists but cannot be read gives 403; a channel in another workspace gives 404.
  const StatusCase statuses[] = {
      {"no token", "/chat/search?q=zirconia", "", 401},
      {"q missing", "/chat/search", ada, 400},
      {"q too long", "/chat/search?q=" + std::string(501, 'a'), ada, 400},
      {"limit zero", "/chat/search?q=a&limit=0", ada, 400},
      {"limit over 50", "/chat/search?q=a&limit=51", ada, 400},
      {"limit not a number", "/chat/search?q=a&limit=ten", ada, 400},
      {"a cursor we did not make", "/chat/search?q=a&cursor=bm9wZQ", ada, 400},
      {"linus scoping to leadership", "/chat/search?q=zirconia&channelId=" + leadership, linus, 403},
      {"another workspace's channel", "/chat/search?q=zirconia&channelId=" + leadership, adaOrbit, 404},
      {"linus on leadership's own route", "/chat/channels/" + leadership + "/messages/search?q=zirconia", linus, 403},
  };
  for (const auto& c : statuses) {
    SCOPED_TRACE(c.name);
    auto res = server.call("GET", c.target, std::nullopt, c.token);
    EXPECT_EQ(res.status, c.status) << res.body;
    // Only non-401 responses are required to carry an error string.
    if (c.status != 401) {
      EXPECT_TRUE(res.json().at("error").is_string());
    }
  }
}

TEST(Search, QuerySyntax) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  {
    auto conn = server.services().db.lock();
    // The file row is written directly so the message below can attach it, and so its name
    // "kestrel-plan.pdf" makes the file itself a "kestrel" hit.
    conn->prepare(
            "INSERT INTO files (id, org_id, uploaded_by, storage_key, name, size, content_type, created_at) "
            "VALUES ('kestrel-file', ?, ?, 'uploads/k.pdf', 'kestrel-plan.pdf', 10, 'application/pdf', 1)")
        .bindAll(ids::kDemoCo, ids::kAda)
        .run();
  }
  auto linked = postMessage(server, ada, ids::kDemoGeneral,
                            "<p>Kestrel migration notes <a href=\"https://example.com/doc\">doc</a></p>");
  auto review = postMessage(server, grace, ids::kEngineering, "<p>kestrel review tomorrow</p>");
  auto sighting = postMessage(server, linus, ids::kDemoRandom, "<p>red kestrel sighting</p>");
  // The message's own text lacks "kestrel", so "kestrel has:file" finds only the file, while
  // "attached has:file" finds this message.
  auto withFile = postMessage(server, ada, ids::kDemoGeneral, "<p>see attached</p>", {"kestrel-file"});
  const std::string a = "message:" + linked, b = "message:" + review, c = "message:" + sighting,
                    file = "file:kestrel-file";
  const std::set<std::string> all{a, b, c, file};

  const auto now = util::nowMillis();
  auto day = [](std::int64_t ms) {
    // gmtime_r gives the UTC calendar date, matching how utcDayStart reads days. The buffer holds
    // "YYYY-MM-DD" plus the terminating null.
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[11];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return std::string(buf);
  };
  // Dates a day either side of now bracket the messages posted moments ago, so after:yesterday and
  // before:tomorrow keep every hit.
  const auto tomorrow = day(now + 24LL * 3600 * 1000);
  const auto yesterday = day(now - 24LL * 3600 * 1000);

  struct SyntaxCase {
    std::string q;
    std::set<std::string> expected;
  };
  const SyntaxCase cases[] = {
      {"kestrel", all},
      {"KESTR", all},  // the last word is a prefix, in any case
      {"kestrel rev", {b}},
      {"\"red kestrel\"", {c}},
      {"\"kestrel red\"", {}},
      {"kestrel from:grace", {b}},
      {"from:linus@demo.test kestrel", {c}},
      {"kestrel from:\"Ada Lovelace\"", {a, file}},
      {"kestrel from:nobody", {}},
      {"kestrel in:engineering", {b}},
      {"kestrel in:#random", {c}},
      {"kestrel in:leadership", {}},
      {"kestrel has:link", {a}},
      {"kestrel has:file", {file}},
      {"attached has:file", {"message:" + withFile}},
      {"kestrel before:2000-01-01", {}},
      {"kestrel after:" + yesterday, all},
      {"kestrel before:" + tomorrow, all},
      {"kestrel after:" + tomorrow, {}},
      // Malformed: read as plain words, never an error.
      {"\"kestrel", all},
      {"kestrel*", all},
      {"kestrel \"", all},
      {"NEAR(kestrel", {}},
      {"kestrel -red", {c}},
      {"kestrel has:pdf", {}},
      {"((( :: \" \"", {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.q);
    auto hits = found(server, ada, k.q);
    EXPECT_EQ(std::set<std::string>(hits.begin(), hits.end()), k.expected);
  }

  // A query of filters only lists the newest first.
  auto fromLinus = found(server, ada, "from:linus in:random");
  ASSERT_FALSE(fromLinus.empty());
  EXPECT_EQ(fromLinus.front(), c);

  // Pages: no overlap, the last without a cursor.
  auto first = searchFor(server, ada, "kestrel", "&limit=3");
  ASSERT_EQ(first.at("results").size(), 3u);
  ASSERT_TRUE(first.at("nextCursor").is_string());
  auto second = searchFor(server, ada, "kestrel", "&limit=3&cursor=" + first.at("nextCursor").get<std::string>());
  ASSERT_EQ(second.at("results").size(), 1u);
  EXPECT_TRUE(second.at("nextCursor").is_null());
  std::set<std::string> seen;
  for (const auto* page : {&first, &second}) {
    for (const auto& r : page->at("results")) seen.insert(r.at("kind").get<std::string>() + ":" + r.at("id").get<std::string>());
  }
  // Together the two pages give exactly the four hits, with no hit repeated and none dropped.
  EXPECT_EQ(seen, all);
}

}  // namespace
}  // namespace corvane::testing
