/*
 * Three authenticated read routes for organizations. Two of them check the caller's membership of
 * the organization in the path before they read it. The third lists the caller's own
 * organizations.
 */
#include "auth/bearer.hpp"
#include "main_api/routes.hpp"
#include "store/memberships.hpp"
#include "store/orgs.hpp"
#include "store/signup.hpp"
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
  // The database lock is taken only after authentication and the membership check have passed.
  auto conn = s.db.lock();
  auto org = store::findOrganization(*conn, orgId);
  if (!org) throw HttpError(404, "Organization not found");
  return Response::json(200, {{"org", store::organizationJson(*org)}});
}

Response userOrganizations(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto conn = s.db.lock();
  {
    // A setup that stopped half-way is finished when a member looks again.
    db::Transaction tx(*conn);
    // Runs in its own committed transaction before the listing, so a workspace finished here is
    // already listed as ready.
    store::completePendingWorkspaces(*conn, caller.userId, util::nowMillis());
    tx.commit();
  }
  json ready = json::array();
  json repair = json::array();
  // Any setupState other than "ready" puts the organization in the repair list, not the usable
  // one.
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
  json list = json::array();
  for (const auto& m : store::membersOf(*conn, orgId)) {
    list.push_back({{"id", m.userId},
                    {"email", m.email},
                    {"first_name", m.firstName},
                    {"last_name", m.lastName},
                    {"role", m.role},
                    {"joined_at", util::isoFromMillis(m.joinedAt)}});
  }
  return Response::json(200, {{"members", list}});
}

}  // namespace

// All three are GET routes; "/user/orgs" takes no organization id because it is keyed by the
// caller alone.
void registerOrgRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/orgs/{orgId}", [&s](RequestContext& ctx) { return organization(ctx, s); });
  scope.get("/orgs/{orgId}/members", [&s](RequestContext& ctx) { return members(ctx, s); });
  scope.get("/user/orgs", [&s](RequestContext& ctx) { return userOrganizations(ctx, s); });
}

}  // namespace corvane::main_api
