/*
 * Reads and writes the activity feed, its notification keywords, and the lookups used to decide
 * who an activity is for: the channel's readers, the author of a message or reply, and a thread's
 * earlier participants. Entries are stored with insertActivity and read back through activityPage,
 * which turns each joined row into JSON with entryFromRow. Paging is keyset based on the pair
 * (occurred_at, n), newest first. activityPage checks channel readability again at read time, so
 * entries from a channel the reader has left stop showing.
 */
#include "store/activity.hpp"

#include "util/ids.hpp"
#include "store/json_columns.hpp"

namespace corvane::store {

using nlohmann::json;

namespace {

// Joins the two name columns with one space, treating NULL as empty; "Ada" with NULL gives "Ada",
// and two empty values give "".
std::string fullName(const db::Statement& st, int firstCol, int lastCol) {
  std::string first = st.isNull(firstCol) ? "" : st.text(firstCol);
  std::string last = st.isNull(lastCol) ? "" : st.text(lastCol);
  if (first.empty()) return last;
  if (last.empty()) return first;
  return first + " " + last;
}

// Column positions follow the SELECT in activityPage; column 0 (n) feeds only the cursor and is
// not copied into the entry.
json entryFromRow(const db::Statement& st) {
  // Columns 12 and 13 are the actor's first and last names from the LEFT JOIN on users, so both
  // are NULL when the actor has no user row.
  std::string name = fullName(st, 12, 13);
  json entry{
      {"id", st.text(1)},
      {"kind", st.text(2)},
      {"source_type", st.text(3)},
      {"source_id", st.text(4)},
      {"channel_id", st.text(5)},
      {"channel_name", st.text(6)},
      {"is_dm", st.integer(7) != 0},
      {"message_id", textOrNull(st, 8)},
      {"thread_id", textOrNull(st, 9)},
      {"actor_user_id", textOrNull(st, 10)},
      {"actor_email", textOrNull(st, 11)},
      {"actor_name", name.empty() ? json(nullptr) : json(name)},
      {"emoji", textOrNull(st, 14)},
      {"occurred_at", st.integer(15)},
      {"unread", st.integer(16) != 0},
  };
  // The message's words as they are now; a deleted message shows none.
  if (!st.isNull(17)) entry["preview_text"] = st.text(17);
  // actor_name is null rather than "" when neither name part is present.
  return entry;
}

}  // namespace

// Returns nothing when the channel id is unknown. Column 1 is 1 only for a public channel that is
// not a direct conversation.
std::optional<ChannelReaders> channelReaders(db::Connection& conn, const std::string& channelId) {
  auto ch = conn.prepare("SELECT org_id, is_public = 1 AND is_dm = 0 FROM channels WHERE id = ?");
  ch.bindAll(channelId);
  if (!ch.step()) return std::nullopt;
  ChannelReaders readers{ch.text(0), {}};
  // A public channel is readable by the whole workspace; any other channel only by its members who
  // still belong to the workspace, which the join on org_members enforces. Both branches sort by
  // user id.
  auto st = ch.integer(1) != 0
                ? conn.prepare("SELECT user_id FROM org_members WHERE org_id = ? ORDER BY user_id")
                : conn.prepare(
                      "SELECT cm.user_id FROM channel_members cm JOIN org_members om "
                      "ON om.user_id = cm.user_id AND om.org_id = ? WHERE cm.channel_id = ? ORDER BY cm.user_id");
  // The two queries take different parameters, so the binding repeats the branch test made above.
  if (ch.integer(1) != 0) {
    st.bindAll(readers.orgId);
  } else {
    st.bindAll(readers.orgId, channelId);
  }
  while (st.step()) readers.userIds.push_back(st.text(0));
  return readers;
}

// Any sourceType other than "thread_reply" is looked up as a message. A row whose user_id is NULL
// gives nothing, the same as a missing row.
std::optional<std::string> sourceAuthor(db::Connection& conn, const std::string& sourceType,
                                        const std::string& sourceId) {
  auto st = sourceType == "thread_reply"
                ? conn.prepare("SELECT user_id FROM thread_replies WHERE id = ?")
                : conn.prepare("SELECT user_id FROM messages WHERE id = ?");
  st.bindAll(sourceId);
  if (!st.step() || st.isNull(0)) return std::nullopt;
  return st.text(0);
}

// UNION removes duplicates, so someone who wrote the parent and several replies appears once. Only
// replies stored before replyId (by rowid) count; if replyId has no row, the rowid subquery is
// NULL and only the parent's author can match.
std::vector<std::string> threadFollowers(db::Connection& conn, const std::string& parentMessageId,
                                         const std::string& replyId) {
  auto st = conn.prepare(R"sql(
    SELECT user_id FROM messages WHERE id = ?1 AND user_id IS NOT NULL
    UNION
    SELECT r.user_id FROM thread_replies r
     WHERE r.parent_message_id = ?1 AND r.id <> ?2 AND r.user_id IS NOT NULL
       AND r.rowid < (SELECT rowid FROM thread_replies WHERE id = ?2)
  )sql");
  st.bindAll(parentMessageId, replyId);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.text(0));
  return out;
}

// Returns every keyword in the workspace for all members, unsorted, for matching against new text.
std::vector<KeywordOwner> keywordsIn(db::Connection& conn, const std::string& orgId) {
  auto st = conn.prepare("SELECT user_id, folded FROM notification_keywords WHERE org_id = ?");
  st.bindAll(orgId);
  std::vector<KeywordOwner> out;
  while (st.step()) out.push_back({st.text(0), st.text(1)});
  return out;
}

// The entry gets a fresh id. INSERT OR IGNORE skips a row that conflicts instead of failing, so
// changes() shows whether this call added the entry.
bool insertActivity(db::Connection& conn, const NewActivity& e) {
  conn.prepare(R"sql(
    INSERT OR IGNORE INTO activity_entries (id, org_id, user_id, kind, source_type, source_id, channel_id,
      message_id, thread_id, actor_user_id, emoji, occurred_at, dedupe_key)
    VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
  )sql")
      .bindAll(util::newId(), e.orgId, e.userId, e.kind, e.sourceType, e.sourceId, e.channelId, e.messageId,
               e.threadId, e.actorUserId, e.emoji, e.occurredAt, e.dedupeKey)
      .run();
  return conn.changes() > 0;
}

// Asks for limit + 1 rows. The extra row is not returned; it only shows that more exist.
ActivityPage activityPage(db::Connection& conn, const std::string& orgId, const std::string& userId,
                          const std::optional<ActivityCursor>& before, int limit, bool mentionsOnly) {
  auto st = conn.prepare(R"sql(
    SELECT a.n, a.id, a.kind, a.source_type, a.source_id, a.channel_id, c.name, c.is_dm, a.message_id,
           a.thread_id, a.actor_user_id, u.email, u.first_name, u.last_name, a.emoji, a.occurred_at,
           a.read_at IS NULL,
           CASE a.source_type
             WHEN 'thread_reply' THEN (SELECT r.text FROM thread_replies r WHERE r.id = a.source_id AND r.deleted_at IS NULL)
             ELSE (SELECT m.text FROM messages m WHERE m.id = a.source_id AND m.deleted_at IS NULL)
           END
      FROM activity_entries a
      JOIN channels c ON c.id = a.channel_id AND c.org_id = a.org_id
      LEFT JOIN users u ON u.id = a.actor_user_id
     WHERE a.user_id = ?1 AND a.org_id = ?2
       AND ((c.is_public = 1 AND c.is_dm = 0)
            OR EXISTS (SELECT 1 FROM channel_members cm WHERE cm.channel_id = c.id AND cm.user_id = ?1))
       AND (?3 = 0 OR a.kind IN ('mention', 'channel_mention', 'here_mention'))
       AND (?4 IS NULL OR a.occurred_at < ?4 OR (a.occurred_at = ?4 AND a.n < ?5))
     ORDER BY a.occurred_at DESC, a.n DESC
     LIMIT ?6
  )sql");
  // With no cursor, ?4 is bound NULL and the cursor clause lets every row through.
  std::optional<std::int64_t> beforeAt;
  std::int64_t beforeN = 0;
  if (before) {
    beforeAt = before->occurredAt;
    beforeN = before->n;
  }
  st.bindAll(userId, orgId, mentionsOnly, beforeAt, beforeN, static_cast<std::int64_t>(limit) + 1);
  ActivityPage page;
  ActivityCursor last;
  int rows = 0;
  while (st.step()) {
    // For example, with limit 2 the query returns up to 3 rows. Rows 0 and 1 are kept, and on the
    // third, next is set to row 1's (occurred_at, n), which the cursor clause then pages strictly
    // past. When fewer rows come back, next stays empty.
    if (rows++ == limit) {
      page.next = last;
      break;
    }
    last = {st.integer(15), st.integer(0)};
    page.entries.push_back(entryFromRow(st));
  }
  return page;
}

// Reuses one prepared statement for every id, resetting it before each rebind. The user and org
// filters leave other people's entries untouched. The read_at IS NULL filter means entries that
// are already read, or ids that repeat, are not counted again.
std::int64_t markActivityRead(db::Connection& conn, const std::string& orgId, const std::string& userId,
                              const std::vector<std::string>& ids, std::int64_t nowMs) {
  auto st = conn.prepare(
      "UPDATE activity_entries SET read_at = ? WHERE id = ? AND user_id = ? AND org_id = ? AND read_at IS NULL");
  std::int64_t changed = 0;
  for (const auto& id : ids) {
    st.reset();
    st.bindAll(nowMs, id, userId, orgId);
    st.run();
    changed += conn.changes();
  }
  return changed;
}

// Sorting by rowid after created_at keeps keywords made in the same millisecond in insertion
// order.
json keywordsOf(db::Connection& conn, const std::string& orgId, const std::string& userId) {
  auto st = conn.prepare(
      "SELECT id, keyword, created_at FROM notification_keywords WHERE org_id = ? AND user_id = ? "
      "ORDER BY created_at, rowid");
  st.bindAll(orgId, userId);
  json out = json::array();
  while (st.step()) {
    out.push_back({{"id", st.text(0)}, {"keyword", st.text(1)}, {"created_at", util::isoFromMillis(st.integer(2))}});
  }
  return out;
}

std::int64_t keywordCount(db::Connection& conn, const std::string& orgId, const std::string& userId) {
  auto st = conn.prepare("SELECT COUNT(*) FROM notification_keywords WHERE org_id = ? AND user_id = ?");
  st.bindAll(orgId, userId);
  // COUNT(*) always yields one row, so the step result is not checked.
  st.step();
  return st.integer(0);
}

// Matches on the folded form, so the caller must fold the keyword the same way it was stored.
bool hasKeyword(db::Connection& conn, const std::string& orgId, const std::string& userId,
                const std::string& folded) {
  auto st = conn.prepare("SELECT 1 FROM notification_keywords WHERE org_id = ? AND user_id = ? AND folded = ?");
  st.bindAll(orgId, userId, folded);
  return st.step();
}

json insertKeyword(db::Connection& conn, const std::string& orgId, const std::string& userId,
                   const std::string& keyword, const std::string& folded, std::int64_t nowMs) {
  std::string id = util::newId();
  conn.prepare(
          "INSERT INTO notification_keywords (id, org_id, user_id, keyword, folded, created_at) "
          "VALUES (?, ?, ?, ?, ?, ?)")
      .bindAll(id, orgId, userId, keyword, folded, nowMs)
      .run();
  // Returns the same JSON shape as each element of keywordsOf.
  return {{"id", id}, {"keyword", keyword}, {"created_at", util::isoFromMillis(nowMs)}};
}

bool deleteKeyword(db::Connection& conn, const std::string& orgId, const std::string& userId,
                   const std::string& keywordId) {
  conn.prepare("DELETE FROM notification_keywords WHERE id = ? AND org_id = ? AND user_id = ?")
      .bindAll(keywordId, orgId, userId)
      .run();
  // Scoping the delete to org and user makes another member's keyword id delete nothing and return
  // false.
  return conn.changes() > 0;
}

}  // namespace corvane::store
