/*
 * Holds the channel read rule and the access check built on it. readableChannelSql emits the rule
 * as an SQL condition; mayRead runs it for one channel and user. checkChannelAccess adds the
 * lookups that separate a missing or foreign channel from a user outside the workspace or outside
 * a private channel.
 */
#include "store/channel_access.hpp"

namespace corvane::store {

// The ra_ aliases keep the subqueries' tables apart from names in the outer query; both arguments
// are pasted into the SQL text as given.
std::string readableChannelSql(std::string_view channel, std::string_view user) {
  const std::string c(channel);
  const std::string u(user);
  return "(EXISTS (SELECT 1 FROM org_members ra_om WHERE ra_om.org_id = " + c + ".org_id AND ra_om.user_id = " + u +
         ") AND ((" + c + ".is_public = 1 AND " + c + ".is_dm = 0) OR EXISTS (SELECT 1 FROM channel_members ra_cm "
         "WHERE ra_cm.channel_id = " + c + ".id AND ra_cm.user_id = " + u + ")))";
}

std::optional<ChannelInfo> findChannel(db::Connection& conn, const std::string& channelId) {
  auto st = conn.prepare("SELECT id, org_id, is_public, is_dm FROM channels WHERE id = ?");
  st.bindAll(channelId);
  if (!st.step()) return std::nullopt;
  const bool isDm = st.integer(3) != 0;
  // isPublic is false for any direct message, even one stored with is_public = 1, matching the
  // rule's is_dm = 0 condition.
  return ChannelInfo{st.text(0), st.text(1), st.integer(2) != 0 && !isDm, isDm};
}

bool mayRead(db::Connection& conn, const ChannelInfo& channel, const std::string& userId) {
  // Built once, since the rule's inputs here are fixed parameters.
  static const std::string sql = "SELECT 1 FROM channels c WHERE c.id = ?1 AND " + readableChannelSql("c", "?2");
  auto st = conn.prepare(sql);
  st.bindAll(channel.id, userId);
  return st.step();
}

AccessCheck checkChannelAccess(db::Connection& conn, const std::string& orgId, const std::string& userId,
                               const std::string& channelId) {
  auto channel = findChannel(conn, channelId);
  // A channel of another workspace is answered like a missing one, so ids
  // cannot be probed across workspaces.
  if (!channel || channel->orgId != orgId) return {ChannelAccess::NoSuchChannel, std::nullopt};
  if (mayRead(conn, *channel, userId)) return {ChannelAccess::Granted, channel};
  // Reached only after reading was refused; workspace membership decides which refusal is
  // reported.
  auto member = conn.prepare("SELECT 1 FROM org_members WHERE org_id = ? AND user_id = ?");
  member.bindAll(orgId, userId);
  return {member.step() ? ChannelAccess::NotInChannel : ChannelAccess::NotInWorkspace, channel};
}

}  // namespace corvane::store
