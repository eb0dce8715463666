/*
 * Reads and writes users' bookmarks on messages. userBookmarks joins each bookmark to its channel
 * and message and filters it through the shared read rule, so bookmarks in channels the user can
 * no longer read drop out of the list. The other functions touch only the bookmarks table.
 */
#include "store/bookmarks.hpp"

#include "store/channel_access.hpp"
#include "util/ids.hpp"

namespace corvane::store {

using nlohmann::json;

std::vector<std::string> bookmarkedMessageIds(db::Connection& conn, const std::string& userId,
                                              const std::string& channelId) {
  // Oldest first, with rowid ordering bookmarks created in the same millisecond by insertion.
  auto st = conn.prepare(
      "SELECT message_id FROM bookmarks WHERE user_id = ? AND channel_id = ? ORDER BY created_at, rowid");
  st.bindAll(userId, channelId);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.text(0));
  return out;
}

json userBookmarks(db::Connection& conn, const std::string& orgId, const std::string& userId) {
  // Numbered parameters let the read rule reuse ?2 as the user id; the text is built once because
  // its inputs never change.
  static const std::string sql =
      "SELECT b.id, b.channel_id, c.name, b.message_id, m.text, m.deleted_at IS NOT NULL, b.created_at "
      "FROM bookmarks b JOIN channels c ON c.id = b.channel_id JOIN messages m ON m.id = b.message_id "
      "WHERE b.user_id = ?2 AND c.org_id = ?1 AND " + readableChannelSql("c", "?2") +
      " ORDER BY b.created_at DESC, b.rowid DESC";
  auto st = conn.prepare(sql);
  st.bindAll(orgId, userId);
  json out = json::array();
  while (st.step()) {
    // A deleted message's text is replaced by an empty string, and message_deleted tells the
    // client why it is blank.
    bool deleted = st.integer(5) != 0;
    out.push_back({{"bookmark_id", st.text(0)},
                   {"channel_id", st.text(1)},
                   {"channel_name", st.text(2)},
                   {"message_id", st.text(3)},
                   {"message_text", deleted ? std::string() : st.text(4)},
                   {"message_deleted", deleted},
                   {"created_at", st.integer(6)}});
  }
  return out;
}

std::string addBookmark(db::Connection& conn, const std::string& userId, const std::string& channelId,
                        const std::string& messageId, std::int64_t nowMs) {
  // When the insert is ignored, the lookup below by user and message finds the row already stored,
  // which is how a repeat returns the first bookmark's id.
  conn.prepare(
          "INSERT OR IGNORE INTO bookmarks (id, user_id, channel_id, message_id, created_at) "
          "VALUES (?, ?, ?, ?, ?)")
      .bindAll(util::newId(), userId, channelId, messageId, nowMs)
      .run();
  auto st = conn.prepare("SELECT id FROM bookmarks WHERE user_id = ? AND message_id = ?");
  st.bindAll(userId, messageId);
  st.step();
  return st.text(0);
}

// Matching on user_id as well means another user's bookmark id deletes nothing and returns false.
bool deleteBookmark(db::Connection& conn, const std::string& userId, const std::string& bookmarkId) {
  conn.prepare("DELETE FROM bookmarks WHERE id = ? AND user_id = ?").bindAll(bookmarkId, userId).run();
  return conn.changes() > 0;
}

}  // namespace corvane::store
