/*
 * Writes test organizations and channels straight into the tables. Organizations start 'ready' and
 * have no creator, and channels are non-DM with no creator or description.
 */
#include "store/org_fixtures.hpp"

#include "util/ids.hpp"

namespace corvane::store {

void insertReadyOrganization(db::Connection& conn, const std::string& id, const std::string& name,
                             const std::optional<std::string>& plan, std::int64_t now) {
  conn.prepare(
          "INSERT INTO organizations (id, name, plan, setup_state, created_by, created_at) "
          "VALUES (?, ?, ?, 'ready', NULL, ?)")
      .bindAll(id, name, plan, now)
      .run();
}

std::string insertFixtureChannel(db::Connection& conn, const std::string& orgId, const std::string& name,
                                 bool isPublic, const std::vector<std::string>& members, std::int64_t now) {
  auto id = util::newId();
  conn.prepare(
          "INSERT INTO channels (id, org_id, name, description, is_public, is_dm, created_by, created_at) "
          "VALUES (?, ?, ?, NULL, ?, 0, NULL, ?)")
      .bindAll(id, orgId, name, isPublic, now)
      .run();
  // Each member gets a `channel_members` row with `joined_at` equal to the channel's creation
  // time. A member listed twice is inserted twice.
  for (const auto& user : members) {
    conn.prepare("INSERT INTO channel_members (channel_id, user_id, joined_at) VALUES (?, ?, ?)")
        .bindAll(id, user, now)
        .run();
  }
  return id;
}

}  // namespace corvane::store
