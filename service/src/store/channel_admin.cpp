/*
 * Creates, edits and deletes channels and direct messages, and lists their members. insertChannel
 * and insertDirectMessage each insert a channels row and then call addChannelMember, which starts
 * every membership at the channel's current highest message seq. The member list depends on the
 * kind of channel: a public channel lists every workspace member, while others list only channel
 * members still in the workspace. channelReaders reduces that list to ids.
 */
#include "store/channel_admin.hpp"

#include "util/ids.hpp"

namespace corvane::store {

using nlohmann::json;

// The id <> ? condition lets a rename skip the channel's own row, so renaming "General" to
// "general" is not reported as taken.
bool channelNameTaken(db::Connection& conn, const std::string& orgId, const std::string& name,
                      const std::string& exceptId) {
  auto st = conn.prepare(
      "SELECT 1 FROM channels WHERE org_id = ? AND is_dm = 0 AND lower(name) = lower(?) AND id <> ? LIMIT 1");
  st.bindAll(orgId, name, exceptId);
  return st.step();
}

std::string insertChannel(db::Connection& conn, const NewChannel& channel, std::int64_t now) {
  // The id is made here so the same value is inserted and then passed to addChannelMember.
  std::string id = util::newId();
  conn.prepare(
          "INSERT INTO channels (id, org_id, name, description, is_public, is_dm, created_by, created_at) "
          "VALUES (?, ?, ?, ?, ?, 0, ?, ?)")
      .bindAll(id, channel.orgId, channel.name, channel.description, channel.isPublic, channel.createdBy, now)
      .run();
  // Adding the creator is what lets them read a private channel they just made.
  addChannelMember(conn, id, channel.createdBy, now);
  return id;
}

void renameChannel(db::Connection& conn, const std::string& channelId, const std::string& name) {
  conn.prepare("UPDATE channels SET name = ? WHERE id = ?").bindAll(name, channelId).run();
}

void describeChannel(db::Connection& conn, const std::string& channelId,
                     const std::optional<std::string>& description) {
  conn.prepare("UPDATE channels SET description = ? WHERE id = ?").bindAll(description, channelId).run();
}

void deleteChannel(db::Connection& conn, const std::string& channelId) {
  // Foreign keys cascade to everything that hangs off the channel.
  conn.prepare("DELETE FROM channels WHERE id = ?").bindAll(channelId).run();
}

std::optional<std::string> channelCreator(db::Connection& conn, const std::string& channelId) {
  auto st = conn.prepare("SELECT created_by FROM channels WHERE id = ?");
  st.bindAll(channelId);
  // A NULL created_by gives nullopt, the same answer as a missing channel.
  if (!st.step() || st.isNull(0)) return std::nullopt;
  return st.text(0);
}

bool isChannelMember(db::Connection& conn, const std::string& channelId, const std::string& userId) {
  auto st = conn.prepare("SELECT 1 FROM channel_members WHERE channel_id = ? AND user_id = ?");
  st.bindAll(channelId, userId);
  return st.step();
}

void addChannelMember(db::Connection& conn, const std::string& channelId, const std::string& userId,
                      std::int64_t now) {
  // A newcomer starts with the history read, so joining does not light a
  // badge for every message written before.
  conn.prepare(
          "INSERT OR IGNORE INTO channel_members (channel_id, user_id, joined_at, last_read_seq) "
          "VALUES (?1, ?2, ?3, (SELECT COALESCE(MAX(seq), 0) FROM messages WHERE channel_id = ?1))")
      .bindAll(channelId, userId, now)
      .run();
}

json channelMemberList(db::Connection& conn, const std::string& channelId, const std::string& orgId,
                       bool isPublic) {
  // The private branch also joins org_members on ?2, so a channel member who has left the
  // workspace is not listed.
  auto st = isPublic ? conn.prepare(
                           "SELECT u.id, u.first_name, u.last_name, u.email FROM org_members m "
                           "JOIN users u ON u.id = m.user_id WHERE m.org_id = ? "
                           "ORDER BY m.joined_at, u.last_name, u.first_name, u.id")
                     : conn.prepare(
                           "SELECT u.id, u.first_name, u.last_name, u.email FROM channel_members cm "
                           "JOIN users u ON u.id = cm.user_id "
                           "JOIN org_members m ON m.user_id = cm.user_id AND m.org_id = ?2 "
                           "WHERE cm.channel_id = ?1 ORDER BY cm.joined_at, u.last_name, u.first_name, u.id");
  // The two statements take different parameters, so binding follows the same choice.
  if (isPublic) st.bindAll(orgId);
  else st.bindAll(channelId, orgId);
  json list = json::array();
  while (st.step()) {
    list.push_back({{"id", st.text(0)}, {"first_name", st.text(1)}, {"last_name", st.text(2)}, {"email", st.text(3)}});
  }
  return list;
}

std::vector<std::string> channelReaders(db::Connection& conn, const std::string& channelId,
                                        const std::string& orgId, bool isPublic) {
  std::vector<std::string> ids;
  // Each id is converted from its JSON string into a std::string.
  for (const auto& member : channelMemberList(conn, channelId, orgId, isPublic)) ids.push_back(member["id"]);
  return ids;
}

std::optional<std::string> findDirectMessage(db::Connection& conn, const std::string& orgId,
                                             const std::string& userA, const std::string& userB) {
  // Both users must be members of a direct-message channel in the org; if several exist, the
  // oldest by created_at, then id, is returned.
  auto st = conn.prepare(
      "SELECT c.id FROM channels c "
      "JOIN channel_members a ON a.channel_id = c.id AND a.user_id = ?2 "
      "JOIN channel_members b ON b.channel_id = c.id AND b.user_id = ?3 "
      "WHERE c.org_id = ?1 AND c.is_dm = 1 ORDER BY c.created_at, c.id LIMIT 1");
  st.bindAll(orgId, userA, userB);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

std::string insertDirectMessage(db::Connection& conn, const std::string& orgId, const std::string& creator,
                                const std::string& other, std::int64_t now) {
  std::string id = util::newId();
  // The name is only a fallback for clients; both sides read the other
  // person's name from the record.
  const auto& [first, second] = creator < other ? std::pair(creator, other) : std::pair(other, creator);
  conn.prepare(
          "INSERT INTO channels (id, org_id, name, description, is_public, is_dm, created_by, created_at) "
          "VALUES (?, ?, ?, NULL, 0, 1, ?, ?)")
      .bindAll(id, orgId, "DM-" + first + "-" + second, creator, now)
      .run();
  addChannelMember(conn, id, creator, now);
  // now + 1 gives the other user a later joined_at, so the member list, ordered by joined_at,
  // shows the creator first.
  addChannelMember(conn, id, other, now + 1);
  return id;
}

}  // namespace corvane::store
