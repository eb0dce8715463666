#include "auth/bearer.hpp"
#include "main_api/routes.hpp"
#include "store/orgs.hpp"
#include "util/ids.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

Response organization(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  const auto& orgId = ctx.param("orgId");
  auth::requireMembership(s, orgId, caller.userId);
  auto conn = s.db.lock();
  auto org = store::findOrganization(*conn, orgId);
  if (!org) throw HttpError(404, "Organization not found");
  return Response::json(200, {{"org", store::organizationJson(*org)}});
}

Response userOrganizations(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto conn = s.db.lock();
  json ready = json::array();
  json repair = json::array();
  for (const auto& m : store::membershipsOf(*conn, caller.userId)) {
    json entry = {{"id", m.org.id}, {"name", m.org.name}, {"role", m.role}};
    (m.org.setupState == "ready" ? ready : repair).push_back(std::move(entry));
  }
  return Response::json(200, {{"orgs", ready}, {"repairNeededOrganizations", repair}});
}

Response members(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  const auto& orgId = ctx.param("orgId");
  auth::requireMembership(s, orgId, caller.userId);
  auto conn = s.db.lock();
  auto st = conn->prepare(
      "SELECT u.id, u.email, u.first_name, u.last_name, m.role, m.joined_at "
      "FROM org_members m JOIN users u ON u.id = m.user_id "
      "WHERE m.org_id = ? ORDER BY m.joined_at, u.last_name, u.first_name, u.id");
  st.bindAll(orgId);
  json list = json::array();
  while (st.step()) {
    list.push_back({{"id", st.text(0)},
                    {"email", st.text(1)},
                    {"first_name", st.text(2)},
                    {"last_name", st.text(3)},
                    {"role", st.text(4)},
                    {"joined_at", util::isoFromMillis(st.integer(5))}});
  }
  return Response::json(200, {{"members", list}});
}

}  // namespace

void registerOrgRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/orgs/{orgId}", [&s](RequestContext& ctx) { return organization(ctx, s); });
  scope.get("/orgs/{orgId}/members", [&s](RequestContext& ctx) { return members(ctx, s); });
  scope.get("/user/orgs", [&s](RequestContext& ctx) { return userOrganizations(ctx, s); });
}

}  // namespace corvane::main_api
