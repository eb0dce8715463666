#include "realtime/read_state.hpp"

#include <algorithm>

#include "store/orgs.hpp"

namespace corvane::realtime {

std::optional<ChannelInfo> findChannel(db::Connection& conn, const std::string& channelId) {
  auto st = conn.prepare("SELECT id, org_id, is_public, is_dm FROM channels WHERE id = ?");
  st.bind(1, channelId);
  if (!st.step()) return std::nullopt;
  return ChannelInfo{st.text(0), st.text(1), st.integer(2) != 0 && st.integer(3) == 0};
}

namespace {
bool isChannelMember(db::Connection& conn, const std::string& channelId, const std::string& userId) {
  auto st = conn.prepare("SELECT 1 FROM channel_members WHERE channel_id = ? AND user_id = ?");
  st.bindAll(channelId, userId);
  return st.step();
}
}  // namespace

bool mayRead(db::Connection& conn, const ChannelInfo& channel, const std::string& userId) {
  if (!store::memberRole(conn, channel.orgId, userId)) return false;
  return channel.isPublic || isChannelMember(conn, channel.id, userId);
}

ReadPosition readPosition(db::Connection& conn, const std::string& channelId, const std::string& userId) {
  auto st = conn.prepare(R"sql(
    SELECT COALESCE((SELECT last_read_seq FROM channel_members WHERE channel_id = ?1 AND user_id = ?2), 0)
  )sql");
  st.bindAll(channelId, userId);
  st.step();
  ReadPosition pos{st.integer(0), 0};
  auto count = conn.prepare(
      "SELECT COUNT(*) FROM messages WHERE channel_id = ? AND seq > ? AND (user_id IS NULL OR user_id <> ?)");
  count.bindAll(channelId, pos.lastReadSeq, userId);
  count.step();
  pos.unreadCount = count.integer(0);
  return pos;
}

std::int64_t latestSeq(db::Connection& conn, const std::string& channelId) {
  auto st = conn.prepare("SELECT COALESCE(MAX(seq), 0) FROM messages WHERE channel_id = ?");
  st.bind(1, channelId);
  st.step();
  return st.integer(0);
}

ReadPosition markRead(db::Connection& conn, const std::string& channelId, const std::string& userId,
                      std::optional<std::int64_t> seq, std::int64_t timestampMs) {
  std::int64_t target = 0;
  if (seq) {
    target = std::min(*seq, latestSeq(conn, channelId));
  } else {
    auto st = conn.prepare(
        "SELECT COALESCE(MAX(seq), 0) FROM messages WHERE channel_id = ? AND created_at <= ?");
    st.bindAll(channelId, timestampMs);
    st.step();
    target = st.integer(0);
  }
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
  return readPosition(conn, channelId, userId);
}

std::vector<UnreadEntry> unreadForReaders(db::Connection& conn, const ChannelInfo& channel,
                                          const std::string& exceptUserId) {
  // Readers: the organization's members for a public channel, the channel's
  // own members otherwise. One grouped query, whatever the member count.
  auto st = conn.prepare(R"sql(
    WITH readers(user_id) AS (
      SELECT user_id FROM org_members WHERE org_id = ?2 AND ?3 = 1
      UNION
      SELECT cm.user_id FROM channel_members cm
        JOIN org_members om ON om.org_id = ?2 AND om.user_id = cm.user_id
       WHERE cm.channel_id = ?1 AND ?3 = 0
    )
    SELECT r.user_id,
           (SELECT COUNT(*) FROM messages m
             WHERE m.channel_id = ?1
               AND m.seq > COALESCE(cm.last_read_seq, 0)
               AND (m.user_id IS NULL OR m.user_id <> r.user_id))
      FROM readers r
      LEFT JOIN channel_members cm ON cm.channel_id = ?1 AND cm.user_id = r.user_id
     WHERE r.user_id <> ?4
  )sql");
  st.bindAll(channel.id, channel.orgId, channel.isPublic, exceptUserId);
  std::vector<UnreadEntry> out;
  while (st.step()) out.push_back({st.text(0), st.integer(1)});
  return out;
}

std::vector<std::string> orgsOf(db::Connection& conn, const std::string& userId) {
  auto st = conn.prepare("SELECT org_id FROM org_members WHERE user_id = ?");
  st.bind(1, userId);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.text(0));
  return out;
}

}  // namespace corvane::realtime

namespace corvane::realtime {

namespace {
bool looksLikeTimeZone(const std::string& tz) {
  if (tz.empty() || tz.size() > 64) return false;
  return std::all_of(tz.begin(), tz.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '_' || c == '-' || c == '+';
  });
}
}  // namespace

void rememberTimezone(db::Connection& conn, const std::string& userId, const std::string& timezone) {
  if (!looksLikeTimeZone(timezone)) return;
  conn.prepare("UPDATE users SET timezone = ? WHERE id = ?").bindAll(timezone, userId).run();
}

void rememberLastSeen(db::Connection& conn, const std::string& userId, std::int64_t ms) {
  conn.prepare("UPDATE users SET last_seen_at = MAX(COALESCE(last_seen_at, 0), ?) WHERE id = ?")
      .bindAll(ms, userId)
      .run();
}

}  // namespace corvane::realtime
