/*
 * Keeps one private assistant conversation per member per workspace and supplies the SQL readers
 * the assistant draws its answers from. Each reader builds its statement once, as a static string,
 * from three fragment helpers: the readability filter, the conversation label and the author name.
 * Every statement binds ?1 to the workspace and ?2 to the member. The filter restricts results to
 * the workspace and to channels the member can read, and excludes every assistant conversation.
 */
#include "store/assistant.hpp"

#include "store/channel_access.hpp"
#include "store/read_state.hpp"
#include "util/ids.hpp"

namespace corvane::store {

namespace {

// Parameters of every reader: ?1 the workspace, ?2 the member.
std::string assistantReadableSql(const char* channel) {
  // Combines the workspace match and the exclusion of assistant conversations with the
  // readableChannelSql clause for member ?2, so each query must bind ?2 to the member.
  return std::string(channel) + ".org_id = ?1 AND " + channel + ".assistant_for IS NULL AND " +
         readableChannelSql(channel, "?2");
}

// How a conversation is called in an answer: a channel by its name, a direct
// conversation by the other person's name.
std::string assistantChannelLabelSql(const char* channel) {
  const std::string c(channel);
  // A direct conversation is named after its earliest-joined member other than ?2. When no other
  // member exists, as in a conversation with oneself, the label is 'yourself'.
  return "CASE WHEN " + c + ".is_dm = 1 THEN COALESCE((SELECT TRIM(lu.first_name || ' ' || lu.last_name) "
         "FROM channel_members lm JOIN users lu ON lu.id = lm.user_id WHERE lm.channel_id = " + c +
         ".id AND lm.user_id <> ?2 ORDER BY lm.joined_at LIMIT 1), 'yourself') ELSE " + c + ".name END";
}

std::string authorNameSql(const char* user) {
  const std::string u(user);
  // NULL name parts become empty before trimming, so a first name "Ada" with no last name gives
  // "Ada", not "Ada ".
  return "TRIM(COALESCE(" + u + ".first_name, '') || ' ' || COALESCE(" + u + ".last_name, ''))";
}

}  // namespace

// Looks the channel up by workspace and assistant_for, not by name, so other channels called
// "assistant" are never mistaken for it.
std::string ensureAssistantConversation(db::Connection& conn, const std::string& orgId,
                                        const std::string& userId, std::int64_t now) {
  std::optional<std::string> existing;
  {
    // The inner block ends this statement before the writes that follow.
    auto st = conn.prepare("SELECT id FROM channels WHERE org_id = ? AND assistant_for = ?");
    st.bindAll(orgId, userId);
    if (st.step()) existing = st.text(0);
  }
  if (existing) {
    // Leaving the workspace drops private places; coming back restores this one.
    conn.prepare("INSERT OR IGNORE INTO channel_members (channel_id, user_id, joined_at) VALUES (?, ?, ?)")
        .bindAll(*existing, userId, now)
        .run();
    return *existing;
  }
  auto id = util::newId();
  // ?3 is bound once and fills both created_by and assistant_for. is_public and is_dm are both 0,
  // so the channel is private and not a direct conversation.
  conn.prepare(
          "INSERT INTO channels (id, org_id, name, description, is_public, is_dm, created_by, created_at, assistant_for) "
          "VALUES (?1, ?2, 'assistant', 'Ask the assistant', 0, 0, ?3, ?4, ?3)")
      .bindAll(id, orgId, userId, now)
      .run();
  conn.prepare("INSERT INTO channel_members (channel_id, user_id, joined_at) VALUES (?, ?, ?)")
      .bindAll(id, userId, now)
      .run();
  return id;
}

std::optional<std::string> assistantConversationOwner(db::Connection& conn, const std::string& channelId) {
  auto st = conn.prepare("SELECT assistant_for FROM channels WHERE id = ? AND assistant_for IS NOT NULL");
  st.bindAll(channelId);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

std::vector<ReadableText> readableTextsSince(db::Connection& conn, const AssistantScope& scope,
                                             std::int64_t sinceMs, int limit) {
  // Messages from bots, or with no user, are credited to bot_name, or to 'App' when that is
  // missing. The reply count leaves out deleted replies.
  static const std::string messagesSql =
      "SELECT m.id, c.id, " + assistantChannelLabelSql("c") + ", c.is_dm, m.user_id, "
      "CASE WHEN m.is_bot = 1 OR m.user_id IS NULL THEN COALESCE(m.bot_name, 'App') ELSE " +
      authorNameSql("u") + " END, m.text, m.created_at, "
      "(SELECT COUNT(*) FROM reactions r WHERE r.target_id = m.id), "
      "(SELECT COUNT(*) FROM thread_replies t WHERE t.parent_message_id = m.id AND t.deleted_at IS NULL) "
      "FROM messages m JOIN channels c ON c.id = m.channel_id LEFT JOIN users u ON u.id = m.user_id "
      "WHERE m.created_at >= ?3 AND m.deleted_at IS NULL AND " + assistantReadableSql("c") +
      " ORDER BY m.created_at, m.id LIMIT ?4";
  // The inner join on the parent drops replies whose thread parent is deleted.
  static const std::string repliesSql =
      "SELECT t.id, c.id, " + assistantChannelLabelSql("c") + ", c.is_dm, t.user_id, " + authorNameSql("u") +
      ", t.text, t.created_at, t.parent_message_id "
      "FROM thread_replies t JOIN messages p ON p.id = t.parent_message_id AND p.deleted_at IS NULL "
      "JOIN channels c ON c.id = t.channel_id LEFT JOIN users u ON u.id = t.user_id "
      "WHERE t.created_at >= ?3 AND t.deleted_at IS NULL AND " + assistantReadableSql("c") +
      " ORDER BY t.created_at, t.id LIMIT ?4";
  std::vector<ReadableText> out;
  auto st = conn.prepare(messagesSql);
  // Both queries use the same limit, so up to 2 × limit rows can return. Messages come first, then
  // replies, each in time order; the two lists are not merged.
  st.bindAll(scope.orgId, scope.userId, sinceMs, limit);
  while (st.step()) {
    ReadableText t;
    t.id = st.text(0);
    t.messageId = t.id;
    t.channelId = st.text(1);
    t.channelName = st.text(2);
    t.isDm = st.integer(3) != 0;
    t.authorId = st.optionalText(4);
    t.authorName = st.text(5);
    t.html = st.text(6);
    t.createdAt = st.integer(7);
    t.reactions = st.integer(8);
    t.replies = st.integer(9);
    out.push_back(std::move(t));
  }
  auto rt = conn.prepare(repliesSql);
  rt.bindAll(scope.orgId, scope.userId, sinceMs, limit);
  while (rt.step()) {
    ReadableText t;
    t.id = rt.text(0);
    // A reply's messageId is set to its thread parent (column 8), while id stays the reply.
    t.isReply = true;
    t.channelId = rt.text(1);
    t.channelName = rt.text(2);
    t.isDm = rt.integer(3) != 0;
    t.authorId = rt.optionalText(4);
    t.authorName = rt.text(5);
    t.html = rt.text(6);
    t.createdAt = rt.integer(7);
    t.messageId = rt.text(8);
    out.push_back(std::move(t));
  }
  return out;
}

std::vector<ChannelActivity> readableChannelActivity(db::Connection& conn, const AssistantScope& scope,
                                                     std::int64_t sinceMs) {
  // The member count uses the same rule as channelReaders: the whole workspace for a public
  // channel that is not a direct conversation, otherwise the channel's members who still belong to
  // the workspace.
  static const std::string sql =
      "SELECT c.id, " + assistantChannelLabelSql("c") + ", c.is_dm, c.is_public, "
      "CASE WHEN c.is_public = 1 AND c.is_dm = 0 "
      "THEN (SELECT COUNT(*) FROM org_members om WHERE om.org_id = c.org_id) "
      "ELSE (SELECT COUNT(*) FROM channel_members cm JOIN org_members om2 ON om2.user_id = cm.user_id "
      "AND om2.org_id = c.org_id WHERE cm.channel_id = c.id) END, "
      "(SELECT COUNT(*) FROM messages m WHERE m.channel_id = c.id AND m.deleted_at IS NULL AND m.created_at >= ?3), "
      "(SELECT COUNT(*) FROM thread_replies t WHERE t.channel_id = c.id AND t.deleted_at IS NULL "
      "AND t.created_at >= ?3) "
      "FROM channels c WHERE " + assistantReadableSql("c") + " ORDER BY c.created_at, c.id";
  auto st = conn.prepare(sql);
  st.bindAll(scope.orgId, scope.userId, sinceMs);
  std::vector<ChannelActivity> out;
  while (st.step()) {
    const bool isDm = st.integer(2) != 0;
    // isPublic is forced false for a direct conversation even if its is_public flag is set.
    out.push_back({st.text(0), st.text(1), isDm, st.integer(3) != 0 && !isDm, st.integer(4), st.integer(5),
                   st.integer(6)});
  }
  return out;
}

std::vector<UnreadConversation> unreadConversations(db::Connection& conn, const AssistantScope& scope) {
  // A channel the member has not joined has no me row, so its last read position counts as 0. The
  // latest message excludes the member's own (IS NOT also keeps messages with no user), and the
  // unread alias is filtered in WHERE.
  static const std::string sql =
      "SELECT c.id, " + assistantChannelLabelSql("c") + ", c.is_dm, " +
      unreadCountSql("c.id", "?2", "COALESCE(me.last_read_seq, 0)") + " AS unread, "
      "lm.id, lm.text, CASE WHEN lm.is_bot = 1 OR lm.user_id IS NULL THEN COALESCE(lm.bot_name, 'App') ELSE " +
      authorNameSql("lu") + " END "
      "FROM channels c LEFT JOIN channel_members me ON me.channel_id = c.id AND me.user_id = ?2 "
      "LEFT JOIN messages lm ON lm.id = (SELECT m.id FROM messages m WHERE m.channel_id = c.id "
      "AND m.deleted_at IS NULL AND m.user_id IS NOT ?2 ORDER BY m.seq DESC LIMIT 1) "
      "LEFT JOIN users lu ON lu.id = lm.user_id "
      "WHERE " + assistantReadableSql("c") + " AND unread > 0 ORDER BY unread DESC, c.created_at, c.id";
  auto st = conn.prepare(sql);
  st.bindAll(scope.orgId, scope.userId);
  std::vector<UnreadConversation> out;
  while (st.step()) {
    // When the conversation has no qualifying latest message, the id stays empty and the text and
    // author become "".
    out.push_back({st.text(0), st.text(1), st.integer(2) != 0, st.integer(3), st.optionalText(4),
                   st.optionalText(5).value_or(""), st.optionalText(6).value_or("")});
  }
  return out;
}

std::vector<SharedFile> readableFilesSince(db::Connection& conn, const AssistantScope& scope,
                                           std::int64_t sinceMs, int limit) {
  // limit counts files, not messages. Files of one message follow their stored position, and the
  // uploader name comes from uploaded_by rather than from the message's author.
  static const std::string sql =
      "SELECT f.name, f.size, m.id, c.id, " + assistantChannelLabelSql("c") + ", c.is_dm, " + authorNameSql("u") +
      ", m.created_at FROM files f JOIN messages m ON m.id = f.message_id AND m.deleted_at IS NULL "
      "JOIN channels c ON c.id = m.channel_id LEFT JOIN users u ON u.id = f.uploaded_by "
      "WHERE m.created_at >= ?3 AND " + assistantReadableSql("c") +
      " ORDER BY m.created_at DESC, f.position, f.id LIMIT ?4";
  auto st = conn.prepare(sql);
  st.bindAll(scope.orgId, scope.userId, sinceMs, limit);
  std::vector<SharedFile> out;
  while (st.step()) {
    out.push_back({st.text(0), st.integer(1), st.text(2), st.text(3), st.text(4), st.integer(5) != 0, st.text(6),
                   st.integer(7)});
  }
  return out;
}

}  // namespace corvane::store
