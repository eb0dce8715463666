/*
 * Adds per-message extras to a page of messages and provides small single-message reads and
 * writes. decorateMessages loads reactions, thread summaries and polls for the page's seq range in
 * three queries, then merges each into messages by id. messageWire reuses messagesAfter, so a
 * single message comes out in the same shape as a page. Edits and soft deletes leave messages that
 * are already deleted untouched.
 */
#include "store/message_extras.hpp"

#include "store/polls.hpp"
#include "store/reactions.hpp"
#include "store/threads.hpp"

namespace corvane::store {

using nlohmann::json;

void decorateMessages(db::Connection& conn, const std::string& channelId, MessagePage& page) {
  // The seq bounds are dereferenced only after this check for an empty page.
  if (page.messages.empty()) return;
  const auto from = *page.oldestSeq;
  const auto to = *page.newestSeq;
  auto reactions = reactionsForSeqRange(conn, channelId, from, to);
  auto threads = threadSummaries(conn, channelId, from, to);
  auto polls = pollViewsForSeqRange(conn, channelId, from, to);
  // Messages with no matching entry still get an empty array or a count of 0, so each decorated
  // message carries these keys.
  for (auto& m : page.messages) {
    const auto id = m["id"].get<std::string>();
    auto r = reactions.find(id);
    m["reactions_agg"] = r == reactions.end() ? json::array() : r->second;
    auto t = threads.find(id);
    m["thread_count"] = t == threads.end() ? 0 : t->second.count;
    m["thread_participant_ids"] = t == threads.end() ? json::array() : json(t->second.participantIds);
    auto p = polls.find(id);
    // Poll content is not attached to deleted messages.
    if (p != polls.end() && !m["deleted"].get<bool>()) {
      m["blocks"] = p->second.blocks;
      m["poll_data"] = p->second.pollData;
    }
  }
}

std::optional<MessageRow> findMessage(db::Connection& conn, const std::string& channelId,
                                      const std::string& messageId) {
  auto st = conn.prepare(
      "SELECT m.id, m.user_id, m.deleted_at IS NOT NULL, EXISTS (SELECT 1 FROM polls p WHERE p.message_id = m.id) "
      "FROM messages m WHERE m.id = ? AND m.channel_id = ?");
  st.bindAll(messageId, channelId);
  if (!st.step()) return std::nullopt;
  // Both flags come back from SQL as 0 or 1: deleted_at IS NOT NULL and the poll EXISTS check.
  return MessageRow{st.text(0), st.optionalText(1), st.integer(2) != 0, st.integer(3) != 0};
}

std::optional<json> messageWire(db::Connection& conn, const std::string& channelId,
                                const std::string& messageId) {
  auto seq = seqOfMessage(conn, channelId, messageId);
  if (!seq) return std::nullopt;
  // Asks for one message after seq − 1, which is the message itself. For seq 42, it reads one row
  // after 41.
  auto page = messagesAfter(conn, channelId, *seq - 1, 1);
  if (page.messages.empty()) return std::nullopt;
  return page.messages.at(0);
}

void editMessageText(db::Connection& conn, const std::string& messageId, const std::string& text,
                     std::int64_t nowMs) {
  // The deleted_at guard turns an edit of a deleted message into a no-op.
  conn.prepare("UPDATE messages SET text = ?, edited_at = ? WHERE id = ? AND deleted_at IS NULL")
      .bindAll(text, nowMs, messageId)
      .run();
}

void softDeleteMessage(db::Connection& conn, const std::string& messageId, std::int64_t nowMs) {
  conn.prepare("UPDATE messages SET deleted_at = ? WHERE id = ? AND deleted_at IS NULL")
      .bindAll(nowMs, messageId)
      .run();
  // Reactions are removed whether or not the UPDATE matched a row.
  conn.prepare("DELETE FROM reactions WHERE target_id = ?").bindAll(messageId).run();
}

}  // namespace corvane::store
