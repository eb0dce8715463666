/*
 * Keeps each user's read position in a channel and counts what they have not read. All counts come
 * from the single unread rule in unreadCountSql, embedded into the queries here. markRead writes
 * the position through channel_members, creating the row when needed, and then rereads it through
 * readPosition, so both return values come from the same query.
 */
#include "store/read_state.hpp"

#include <algorithm>

#include "store/messages.hpp"

namespace corvane::store {

std::string unreadCountSql(std::string_view channelId, std::string_view userId, std::string_view lastReadSeq) {
  // Messages with no user_id count as unread for everyone. Example: last read 10, messages 11 to
  // 14, of which 12 is the user's own, gives 3.
  return "(SELECT COUNT(*) FROM messages ur WHERE ur.channel_id = " + std::string(channelId) +
         " AND ur.seq > " + std::string(lastReadSeq) + " AND ur.deleted_at IS NULL" +
         " AND (ur.user_id IS NULL OR ur.user_id <> " + std::string(userId) + "))";
}

ReadPosition readPosition(db::Connection& conn, const std::string& channelId, const std::string& userId) {
  // The LEFT JOIN against (SELECT 1) always yields exactly one row, so the unchecked step is
  // sound: a user with no membership row reads as position 0, counting every message by others.
  // The string is built once and kept.
  static const std::string sql =
      "SELECT COALESCE(cm.last_read_seq, 0), " + unreadCountSql("?1", "?2", "COALESCE(cm.last_read_seq, 0)") +
      " FROM (SELECT 1) LEFT JOIN channel_members cm ON cm.channel_id = ?1 AND cm.user_id = ?2";
  auto st = conn.prepare(sql);
  st.bindAll(channelId, userId);
  st.step();
  return ReadPosition{st.integer(0), st.integer(1)};
}

ReadPosition markRead(db::Connection& conn, const std::string& channelId, const std::string& userId,
                      std::optional<std::int64_t> seq, std::int64_t timestampMs) {
  std::int64_t target = 0;
  if (seq) {
    // Clamped to the newest seq. Example: seq 50 with newest 42 stores 42; an empty channel gives
    // 0.
    target = std::min(*seq, latestSeq(conn, channelId).value_or(0));
  } else {
    // Without a seq, the target is the largest seq posted at or before the timestamp, or 0 if
    // there is none.
    auto st = conn.prepare(
        "SELECT COALESCE(MAX(seq), 0) FROM messages WHERE channel_id = ? AND created_at <= ?");
    st.bindAll(channelId, timestampMs);
    st.step();
    target = st.integer(0);
  }
  // Negative seqs are raised to 0 before storing.
  target = std::max<std::int64_t>(target, 0);
  // Readers of a public channel need not have joined it; their read position
  // is where their membership row would be, so it is created on first read.
  conn.prepare(R"sql(
    INSERT INTO channel_members (channel_id, user_id, joined_at, last_read_seq, last_read_at)
    VALUES (?1, ?2, ?3, ?4, ?3)
    ON CONFLICT (channel_id, user_id) DO UPDATE SET
      last_read_seq = MAX(last_read_seq, excluded.last_read_seq),
      last_read_at = CASE WHEN excluded.last_read_seq >= last_read_seq
                          THEN excluded.last_read_at ELSE last_read_at END
  )sql")
      .bindAll(channelId, userId, timestampMs, target)
      .run();
  // Rereading returns the stored position, which stays higher than the target when the target lay
  // behind it.
  return readPosition(conn, channelId, userId);
}

std::vector<UnreadEntry> unreadForReaders(db::Connection& conn, const ChannelInfo& channel,
                                          const std::string& exceptUserId) {
  // One grouped query, whatever the member count: the organization's members
  // filtered by the read rule.
  static const std::string sql =
      "SELECT om.user_id, " + unreadCountSql("c.id", "om.user_id", "COALESCE(cm.last_read_seq, 0)") +
      " FROM channels c JOIN org_members om ON om.org_id = c.org_id"
      " LEFT JOIN channel_members cm ON cm.channel_id = c.id AND cm.user_id = om.user_id"
      " WHERE c.id = ?1 AND om.user_id <> ?2 AND " + readableChannelSql("c", "om.user_id");
  // The sender is excluded by ?2. Members without a channel_members row read from 0, so they are
  // counted with every message by others in the channel.
  auto st = conn.prepare(sql);
  st.bindAll(channel.id, exceptUserId);
  std::vector<UnreadEntry> out;
  while (st.step()) out.push_back({st.text(0), st.integer(1)});
  return out;
}

}  // namespace corvane::store
