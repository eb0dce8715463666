/*
 * Lists and changes pins. Each listing joins pins to their messages so it can show the text, and
 * it hides the text of deleted messages while still listing the pin. Writes tell "already pinned"
 * and "not pinned" apart through the row count of the last statement.
 */
#include "store/pins.hpp"

#include "store/channel_access.hpp"
#include "util/ids.hpp"

namespace corvane::store {

using nlohmann::json;

namespace {
json nullableText(const db::Statement& st, int col) {
  return st.isNull(col) ? json(nullptr) : json(st.text(col));
}
}  // namespace

json channelPins(db::Connection& conn, const std::string& channelId) {
  auto st = conn.prepare(
      "SELECT p.id, p.message_id, p.pinned_by, p.pinned_at, m.text, m.deleted_at IS NOT NULL, m.user_id "
      "FROM pins p JOIN messages m ON m.id = p.message_id "
      "WHERE p.channel_id = ? ORDER BY p.pinned_at DESC, p.rowid DESC");
  st.bindAll(channelId);
  json out = json::array();
  while (st.step()) {
    // Column 5 is a SQL comparison, so it arrives as 0 or 1.
    bool deleted = st.integer(5) != 0;
    out.push_back({{"id", st.text(0)},
                   {"message_id", st.text(1)},
                   {"pinned_by", nullableText(st, 2)},
                   {"pinned_at", st.integer(3)},
                   {"message_text", deleted ? std::string() : st.text(4)},
                   {"message_deleted", deleted},
                   {"message_user_id", nullableText(st, 6)}});
  }
  return out;
}

json readablePins(db::Connection& conn, const std::string& orgId, const std::string& userId) {
  // The SQL is built once, on the first call. Numbered parameters let the clause from
  // `readableChannelSql` refer to the user as `?2` wherever it sits in the text.
  static const std::string sql =
      "SELECT p.id, p.channel_id, c.name, p.message_id, m.text, m.deleted_at IS NOT NULL, p.pinned_at "
      "FROM pins p JOIN channels c ON c.id = p.channel_id JOIN messages m ON m.id = p.message_id "
      "WHERE c.org_id = ?1 AND " + readableChannelSql("c", "?2") + " ORDER BY p.pinned_at DESC, p.rowid DESC";
  auto st = conn.prepare(sql);
  st.bindAll(orgId, userId);
  json out = json::array();
  while (st.step()) {
    bool deleted = st.integer(5) != 0;
    out.push_back({{"pin_id", st.text(0)},
                   {"channel_id", st.text(1)},
                   {"channel_name", st.text(2)},
                   {"message_id", st.text(3)},
                   {"message_text", deleted ? std::string() : st.text(4)},
                   {"message_deleted", deleted},
                   {"pinned_at", st.integer(6)}});
  }
  return out;
}

std::optional<Pin> pinMessage(db::Connection& conn, const std::string& channelId,
                              const std::string& messageId, const std::string& userId,
                              std::int64_t nowMs) {
  // An id is always made, but it is thrown away when the insert is ignored.
  Pin pin{util::newId(), messageId, userId, nowMs};
  conn.prepare(
          "INSERT OR IGNORE INTO pins (id, channel_id, message_id, pinned_by, pinned_at) "
          "VALUES (?, ?, ?, ?, ?)")
      .bindAll(pin.id, channelId, messageId, userId, nowMs)
      .run();
  // INSERT OR IGNORE changes no row when it hits a uniqueness constraint, so zero changes is
  // reported as "already pinned" instead of as an error.
  if (conn.changes() == 0) return std::nullopt;
  return pin;
}

bool unpinMessage(db::Connection& conn, const std::string& channelId, const std::string& messageId) {
  conn.prepare("DELETE FROM pins WHERE channel_id = ? AND message_id = ?")
      .bindAll(channelId, messageId)
      .run();
  // Zero changes means there was no pin for this message in this channel.
  return conn.changes() > 0;
}

}  // namespace corvane::store
