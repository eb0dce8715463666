/*
 * Reads organizations and memberships into `Organization` values, whose fields are built from the
 * selected columns in declaration order, and turns them into JSON.
 */
#include "store/orgs.hpp"

#include "util/ids.hpp"

namespace corvane::store {

std::optional<Organization> findOrganization(db::Connection& conn, const std::string& id) {
  auto st = conn.prepare(
      "SELECT id, name, plan, setup_state, created_by, created_at FROM organizations WHERE id = ?");
  st.bindAll(id);
  if (!st.step()) return std::nullopt;
  // Columns 2 (plan) and 4 (created_by) may be NULL and become none.
  return Organization{st.text(0), st.text(1), st.optionalText(2), st.text(3), st.optionalText(4),
                      st.integer(5)};
}

std::optional<std::string> memberRole(db::Connection& conn, const std::string& orgId,
                                      const std::string& userId) {
  auto st = conn.prepare("SELECT role FROM org_members WHERE org_id = ? AND user_id = ?");
  st.bindAll(orgId, userId);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

std::vector<Membership> membershipsOf(db::Connection& conn, const std::string& userId) {
  auto st = conn.prepare(
      "SELECT o.id, o.name, o.plan, o.setup_state, o.created_by, o.created_at, m.role "
      "FROM org_members m JOIN organizations o ON o.id = m.org_id "
      "WHERE m.user_id = ? ORDER BY m.joined_at, o.created_at, o.id");
  st.bindAll(userId);
  std::vector<Membership> out;
  while (st.step()) {
    out.push_back(Membership{Organization{st.text(0), st.text(1), st.optionalText(2), st.text(3),
                                          st.optionalText(4), st.integer(5)},
                             st.text(6)});
  }
  return out;
}

// `created_by` is not included. `plan` starts as null and is replaced only when it has a value.
nlohmann::json organizationJson(const Organization& org) {
  nlohmann::json j = {{"id", org.id},
                      {"name", org.name},
                      {"plan", nullptr},
                      {"setup_state", org.setupState},
                      {"created_at", util::isoFromMillis(org.createdAt)}};
  if (org.plan) j["plan"] = *org.plan;
  return j;
}

}  // namespace corvane::store
