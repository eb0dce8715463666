/*
 * Builds the channel list a user sees in one organization. One SQL query joins each readable
 * channel with the user's read state, an unread count, its latest message and, for direct
 * messages, the earliest-joined other member. Each row is then mapped to a JSON record.
 * visibleChannels runs the query for all channels, and visibleChannel narrows it to one id and
 * keeps the first row. The query text is assembled once and shared by both.
 */
#include "store/channels.hpp"

#include "store/channel_access.hpp"
#include "store/read_state.hpp"
#include "util/ids.hpp"
#include "store/json_columns.hpp"

namespace corvane::store {

using nlohmann::json;

namespace {

// Parameters: 1 = user, 2 = org, 3 = one channel id or NULL for all.
json readChannels(db::Connection& conn, const std::string& orgId, const std::string& userId,
                  const std::optional<std::string>& channelId) {
  // Built on the first call only. The numbered parameter ?1 appears in several places, so one
  // binding of the user id serves all of them. A user with no channel_members row counts as having
  // read up to seq 0.
  static const std::string sql = R"sql(
    SELECT c.id, c.org_id, c.name, c.description, c.is_public, c.is_dm, c.created_by, c.created_at,
           COALESCE(me.last_read_seq, 0), me.last_read_at, )sql" +
      unreadCountSql("c.id", "?1", "COALESCE(me.last_read_seq, 0)") + R"sql(,
           lm.id, lm.seq, lm.text, lm.user_id, lm.created_at,
           other.first_name, other.last_name, other.email, other.id
    FROM channels c
    LEFT JOIN channel_members me ON me.channel_id = c.id AND me.user_id = ?1
    LEFT JOIN messages lm ON lm.channel_id = c.id
         AND lm.seq = (SELECT MAX(seq) FROM messages WHERE channel_id = c.id)
    LEFT JOIN users other ON c.is_dm = 1 AND other.id = (
         SELECT om.user_id FROM channel_members om
          WHERE om.channel_id = c.id AND om.user_id <> ?1 ORDER BY om.joined_at LIMIT 1)
    WHERE c.org_id = ?2 AND (?3 IS NULL OR c.id = ?3) AND )sql" + readableChannelSql("c", "?1") + R"sql(
    ORDER BY c.created_at, c.id
  )sql";
  auto st = conn.prepare(sql);
  // Binding an empty channelId makes "?3 IS NULL" true, so every readable channel of the org
  // passes the filter.
  st.bind(1, userId).bind(2, orgId).bind(3, channelId);
  json list = json::array();
  while (st.step()) {
    // Column 5 is is_dm. is_public is forced false for direct messages, so a DM never lists as
    // public whatever its is_public column holds.
    bool isDm = st.integer(5) != 0;
    json c = {
        {"id", st.text(0)},
        {"org_id", st.text(1)},
        {"name", st.text(2)},
        {"description", textOrNull(st, 3)},
        {"is_public", st.integer(4) != 0 && !isDm},
        {"is_dm", isDm},
        {"created_by", textOrNull(st, 6)},
        {"created_at", util::isoFromMillis(st.integer(7))},
        {"last_read_seq", st.integer(8)},
        {"last_read_at", st.isNull(9) ? json(nullptr) : json(util::isoFromMillis(st.integer(9)))},
        {"unread_count", st.integer(10)},
        {"last_message_id", textOrNull(st, 11)},
        {"last_message_seq", integerOrNull(st, 12)},
        {"last_message_text", textOrNull(st, 13)},
        {"last_message_user_id", textOrNull(st, 14)},
        {"last_message_timestamp", integerOrNull(st, 15)},
    };
    if (isDm) {
      std::string name = st.text(16);
      std::string last = st.text(17);
      // Joins the name parts: "Ana" and "Ruiz" give "Ana Ruiz", and an empty first name with
      // "Ruiz" gives "Ruiz". With both empty, the name becomes null below.
      if (!last.empty()) name += name.empty() ? last : " " + last;
      c["dm_other_user_name"] = name.empty() ? json(nullptr) : json(name);
      c["dm_other_user_email"] = textOrNull(st, 18);
      c["dm_other_user_id"] = textOrNull(st, 19);
    }
    list.push_back(std::move(c));
  }
  return list;
}

}  // namespace

json visibleChannels(db::Connection& conn, const std::string& orgId, const std::string& userId) {
  return readChannels(conn, orgId, userId, std::nullopt);
}

std::optional<json> visibleChannel(db::Connection& conn, const std::string& orgId, const std::string& userId,
                                   const std::string& channelId) {
  // The id filter matches at most one row. An empty list means the channel does not exist, belongs
  // to another org, or is not readable by the user.
  auto list = readChannels(conn, orgId, userId, channelId);
  if (list.empty()) return std::nullopt;
  return std::move(list[0]);
}

}  // namespace corvane::store
