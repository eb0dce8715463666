/*
 * Reads and writes thread replies, which are soft-deleted by stamping `deleted_at` rather than
 * removed. `replyFromRow` turns one row of the shared column list into the reply's JSON form, and
 * the two readers attach reactions to it: `replyJson` fetches them for a single reply, while
 * `repliesOf` fetches them once for a whole thread. `threadSummaries` works separately, counting
 * live replies and distinct repliers per parent message over a range of message sequence numbers.
 */
#include "store/threads.hpp"

#include <algorithm>

#include "store/reactions.hpp"
#include "util/ids.hpp"

namespace corvane::store {

using nlohmann::json;

namespace {

// `replyFromRow` reads these columns by position 0 to 9, so their order must not change. The LEFT
// JOIN keeps a reply whose user row is missing; the user columns then come back null.
constexpr const char* kReplyColumns =
    "SELECT t.id, t.parent_message_id, t.user_id, t.text, t.created_at, t.edited_at, t.deleted_at, "
    "u.first_name, u.last_name, u.email "
    "FROM thread_replies t LEFT JOIN users u ON u.id = t.user_id ";

// A reply counts as deleted once `deleted_at` is set, and its text is then sent as empty. The
// author object is built only when `user_id` is set and the join found a user, which is tested by
// email being non-null; otherwise author is null.
json replyFromRow(const db::Statement& st, const json& reactions) {
  bool deleted = !st.isNull(6);
  json author = nullptr;
  if (!st.isNull(2) && !st.isNull(9)) {
    author = {{"id", st.text(2)},
              {"firstName", st.text(7)},
              {"lastName", st.text(8)},
              {"email", st.text(9)}};
  }
  return json{
      {"id", st.text(0)},
      {"parent_message_id", st.text(1)},
      {"user_id", st.isNull(2) ? json(nullptr) : json(st.text(2))},
      {"text", deleted ? std::string() : st.text(3)},
      {"timestamp", st.integer(4)},
      {"edited", !st.isNull(5)},
      {"deleted", deleted},
      {"attachments", json::array()},
      {"reactions", reactions},
      {"author", author},
  };
}

}  // namespace

// Filtering on the channel means a reply id that belongs to another channel yields none. Deleted
// replies are still returned, with `deleted` set.
std::optional<ReplyRow> findReply(db::Connection& conn, const std::string& channelId,
                                  const std::string& replyId) {
  auto st = conn.prepare(
      "SELECT id, channel_id, parent_message_id, user_id, deleted_at FROM thread_replies "
      "WHERE id = ? AND channel_id = ?");
  st.bindAll(replyId, channelId);
  if (!st.step()) return std::nullopt;
  return ReplyRow{st.text(0), st.text(1), st.text(2), st.optionalText(3), !st.isNull(4)};
}

bool isLiveMessage(db::Connection& conn, const std::string& channelId, const std::string& messageId) {
  auto st = conn.prepare(
      "SELECT 1 FROM messages WHERE id = ? AND channel_id = ? AND deleted_at IS NULL");
  st.bindAll(messageId, channelId);
  return st.step();
}

// The id is generated here before the insert so it can be handed back to the caller.
std::string insertReply(db::Connection& conn, const NewReply& reply) {
  std::string id = util::newId();
  conn.prepare(
          "INSERT INTO thread_replies (id, channel_id, parent_message_id, user_id, text, created_at) "
          "VALUES (?, ?, ?, ?, ?, ?)")
      .bindAll(id, reply.channelId, reply.parentMessageId, reply.userId, reply.text, reply.createdAt)
      .run();
  return id;
}

void editReply(db::Connection& conn, const std::string& replyId, const std::string& text,
               std::int64_t nowMs) {
  // Setting `edited_at` is what makes `replyFromRow` report `edited` as true.
  conn.prepare("UPDATE thread_replies SET text = ?, edited_at = ? WHERE id = ?")
      .bindAll(text, nowMs, replyId)
      .run();
}

void deleteReply(db::Connection& conn, const std::string& replyId, std::int64_t nowMs) {
  // The `deleted_at IS NULL` guard keeps the first deletion time when this is called twice. The
  // reply's reactions are removed on every call either way.
  conn.prepare("UPDATE thread_replies SET deleted_at = ? WHERE id = ? AND deleted_at IS NULL")
      .bindAll(nowMs, replyId)
      .run();
  conn.prepare("DELETE FROM reactions WHERE target_id = ?").bindAll(replyId).run();
}

// No deleted filter is applied here, so a deleted reply still comes back, with empty text. An
// unknown id yields null.
json replyJson(db::Connection& conn, const std::string& replyId) {
  auto st = conn.prepare(std::string(kReplyColumns) + "WHERE t.id = ?");
  st.bindAll(replyId);
  if (!st.step()) return nullptr;
  return replyFromRow(st, reactionsOf(conn, replyId));
}

json repliesOf(db::Connection& conn, const std::string& parentMessageId) {
  // Reactions for every reply under the parent are loaded in one query and looked up by reply id;
  // a reply with no entry gets an empty array. `rowid` breaks ties between replies with equal
  // `created_at`.
  auto reactions = reactionsForReplies(conn, parentMessageId);
  auto st = conn.prepare(std::string(kReplyColumns) +
                         "WHERE t.parent_message_id = ? AND t.deleted_at IS NULL "
                         "ORDER BY t.created_at, t.rowid");
  st.bindAll(parentMessageId);
  json out = json::array();
  while (st.step()) {
    auto it = reactions.find(st.text(0));
    out.push_back(replyFromRow(st, it == reactions.end() ? json::array() : it->second));
  }
  return out;
}

// Replies come in creation order, so the participants list keeps the order of each user's first
// reply. Example: live replies by A, B, A under message m give m → count 3, participants [A, B].
std::map<std::string, ThreadSummary> threadSummaries(db::Connection& conn, const std::string& channelId,
                                                     std::int64_t fromSeq, std::int64_t toSeq) {
  auto st = conn.prepare(
      "SELECT t.parent_message_id, t.user_id FROM thread_replies t "
      "JOIN messages m ON m.id = t.parent_message_id "
      "WHERE m.channel_id = ? AND m.seq BETWEEN ? AND ? AND t.deleted_at IS NULL "
      "ORDER BY t.created_at, t.rowid");
  st.bindAll(channelId, fromSeq, toSeq);
  std::map<std::string, ThreadSummary> out;
  while (st.step()) {
    auto& summary = out[st.text(0)];
    ++summary.count;
    // A reply with a null user still adds to the count but adds no participant.
    if (st.isNull(1)) continue;
    auto user = st.text(1);
    auto& ids = summary.participantIds;
    if (std::find(ids.begin(), ids.end(), user) == ids.end()) ids.push_back(user);
  }
  return out;
}

}  // namespace corvane::store
