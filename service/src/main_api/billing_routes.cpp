#include "auth/bearer.hpp"
#include "main_api/routes.hpp"
#include "store/orgs.hpp"

namespace corvane::main_api {

using http::RequestContext;
using http::Response;

namespace {

Response access(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto verdict = [](bool allowed, bool requiresPlan, const char* reason) {
    return Response::json(200, {{"allowed", allowed},
                                {"requiresPlanSelection", requiresPlan},
                                {"reason", reason}});
  };
  if (!caller.orgId) return verdict(false, false, "no_organization");
  auto orgId = auth::requireBoundOrg(caller, s);
  auto conn = s.db.lock();
  auto org = store::findOrganization(*conn, orgId);
  if (!org) return verdict(false, false, "no_organization");
  if (org->setupState != "ready") return verdict(false, false, "setup_incomplete");
  if (!org->plan) return verdict(false, true, "plan_required");
  return verdict(true, false, "active_plan");
}

}  // namespace

void registerBillingRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/billing/access", [&s](RequestContext& ctx) { return access(ctx, s); });
}

}  // namespace corvane::main_api
