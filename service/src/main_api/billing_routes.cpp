// Plans, checkout, billing status, the customer portal and the access check
// that sends a workspace without a plan to plan selection.
#include <algorithm>

#include "auth/bearer.hpp"
#include "billing/plans.hpp"
#include "http/json_input.hpp"
#include "main_api/billing_webhook.hpp"
#include "main_api/routes.hpp"
#include "store/billing.hpp"
#include "store/orgs.hpp"
#include "util/ids.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// An open checkout lasts 30 minutes: 30 × 60 × 1000 = 1,800,000 ms after it is created.
constexpr std::int64_t kCheckoutLifetimeMs = 30 * 60 * 1000;

bool isManager(const std::string& role) { return role == "owner" || role == "admin"; }

struct BoundMember {
  std::string orgId;
  std::string role;
  store::Organization org;
};

// Reads the caller's role and organization under one lock; a missing role and a missing
// organization both answer 403, so a removed member and a deleted workspace look the same.
BoundMember boundMember(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto orgId = auth::requireBoundOrg(caller, s);
  auto conn = s.db.lock();
  auto role = store::memberRole(*conn, orgId, caller.userId);
  auto org = store::findOrganization(*conn, orgId);
  if (!role || !org) throw HttpError(403, "You are not a member of this organization");
  return {orgId, *role, *org};
}

Response access(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  // Every outcome, denial included, answers 200 with the verdict in the body rather than as an
  // error status.
  auto verdict = [](bool allowed, bool requiresPlan, const char* reason) {
    return Response::json(200, {{"allowed", allowed},
                                {"requiresPlanSelection", requiresPlan},
                                {"reason", reason}});
  };
  // A token with no workspace gets the no_organization verdict here instead of reaching
  // requireBoundOrg.
  if (!caller.orgId) return verdict(false, false, "no_organization");
  auto orgId = auth::requireBoundOrg(caller, s);
  auto conn = s.db.lock();
  auto org = store::findOrganization(*conn, orgId);
  if (!org) return verdict(false, false, "no_organization");
  if (org->setupState != "ready") return verdict(false, false, "setup_incomplete");
  if (!org->plan) {
    // Only owners and admins can choose the plan; everyone else waits for them.
    auto role = store::memberRole(*conn, orgId, caller.userId).value_or("member");
    // A role missing from the table reads as "member", giving allowed false with
    // requiresPlanSelection true.
    return verdict(isManager(role), true, "plan_required");
  }
  return verdict(true, false, "active_plan");
}

// Lists the plan catalogue; its route lambda ignores the request and does not authenticate.
Response listPlans() {
  json list = json::array();
  for (const auto& p : billing::plans()) list.push_back(billing::planJson(p));
  return Response::json(200, {{"plans", list}});
}

Response checkout(RequestContext& ctx, app::Services& s) {
  auto member = boundMember(ctx, s);
  if (!isManager(member.role)) throw HttpError(403, "Only owners and admins can choose a plan");
  const auto& body = ctx.jsonBody();
  auto planId = http::requireString(body, "planId");
  auto returnUrl = http::requireString(body, "returnUrl");
  const auto* plan = billing::findPlan(planId);
  if (!plan) throw HttpError(400, "Unknown plan");
  // The payment page sends the browser here afterwards: only the interface's
  // own origins, never an address of the caller's choosing elsewhere.
  auto origin = billing::originOf(returnUrl);
  const auto& allowed = s.billing.interfaceOrigins;
  // The returnUrl is refused when it is over 2048 bytes, when no origin can be taken from it, or
  // when that origin does not exactly match one of the configured interface origins.
  if (returnUrl.size() > 2048 || !origin || std::find(allowed.begin(), allowed.end(), *origin) == allowed.end()) {
    throw HttpError(400, "returnUrl must be an address of this application");
  }

  auto now = util::nowMillis();
  // The session starts "open" and expires 1,800,000 ms after now; for a free plan, the branch
  // below overwrites its status, completion time and payer outcome before it is stored.
  store::CheckoutSession session{util::newId(), member.orgId, plan->id, plan->price, plan->currency, returnUrl,
                                 "open", now, now + kCheckoutLifetimeMs, std::nullopt, std::nullopt};
  {
    auto conn = s.db.lock();
    // For a free plan, the plan change and its succeeded session are committed together; a 409 is
    // thrown before anything is written.
    db::Transaction tx(*conn);
    auto org = store::findOrganization(*conn, member.orgId);
    // Choosing the plan the workspace already has is refused; a workspace with no plan never
    // matches, because an empty optional differs from any plan id.
    if (org && org->plan == plan->id) throw HttpError(409, "This workspace is already on this plan");
    if (plan->isFree) {
      // Nothing to pay: the plan applies at once, and the finished checkout
      // makes the status follow it rather than an earlier failed payment.
      session.status = "succeeded";
      session.completedAt = now;
      session.payerOutcome = "succeeded";
      store::setOrganizationPlan(*conn, member.orgId, plan->id);
    }
    store::insertCheckoutSession(*conn, session);
    tx.commit();
  }
  // A free plan sends the browser straight back to returnUrl, since its session is already stored
  // as succeeded.
  if (plan->isFree) return Response::json(200, {{"checkoutUrl", returnUrl}, {"isFree", true}});
  // A paid plan's open session is committed before this check, so a 503 for a missing provider
  // still leaves an open session that reads as "pending" for 30 minutes.
  if (!s.billing.provider) throw HttpError(503, "Payments are not available right now");
  return Response::json(200, {{"checkoutUrl", s.billing.provider->checkoutUrl(session.id)},
                              {"sessionId", session.id},
                              {"isFree", false}});
}

Response status(RequestContext& ctx, app::Services& s) {
  auto member = boundMember(ctx, s);
  auto conn = s.db.lock();
  auto latest = store::latestCheckout(*conn, member.orgId);
  auto org = store::findOrganization(*conn, member.orgId);
  // planId is null when the workspace is gone or has no plan.
  json planId = org && org->plan ? json(*org->plan) : json(nullptr);
  return Response::json(200, {{"subscriptionStatus", billingStatus(latest, org && org->plan.has_value(),
                                                                   util::nowMillis())},
                              {"planId", planId}});
}

Response portal(RequestContext& ctx, app::Services& s) {
  auto member = boundMember(ctx, s);
  if (!isManager(member.role)) throw HttpError(403, "Only owners and admins can manage billing");
  // A plan id that is stored on the workspace but missing from the catalogue is treated like no
  // plan and answered 409.
  const auto* plan = member.org.plan ? billing::findPlan(*member.org.plan) : nullptr;
  if (!plan || plan->isFree) throw HttpError(409, "This workspace has no paid plan");
  if (!s.billing.provider) throw HttpError(503, "Payments are not available right now");
  return Response::json(200, {{"portalUrl", s.billing.provider->portalUrl(member.orgId)}});
}

}  // namespace

// Worked cases: a failed latest checkout gives "payment_failed" even when a plan is set. An open
// checkout with expiresAt = created + 1,800,000 gives "pending" until then; after that, the result
// falls through to "active" or "none" by hasPlan.
std::string billingStatus(const std::optional<store::CheckoutSession>& latest, bool hasPlan, std::int64_t nowMs) {
  if (latest) {
    if (latest->status == "succeeded") return "active";
    if (latest->status == "failed") return "payment_failed";
    if (latest->status == "cancelled") return "payment_cancelled";
    // An open checkout counts until it expires; an abandoned one says nothing.
    if (latest->expiresAt > nowMs) return "pending";
  }
  return hasPlan ? "active" : "none";
}

void registerBillingRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/billing/access", [&s](RequestContext& ctx) { return access(ctx, s); });
  scope.get("/api/billing/plans", [](RequestContext&) { return listPlans(); });
  scope.post("/billing/checkout", [&s](RequestContext& ctx) { return checkout(ctx, s); });
  scope.get("/billing/status", [&s](RequestContext& ctx) { return status(ctx, s); });
  scope.get("/billing/portal", [&s](RequestContext& ctx) { return portal(ctx, s); });
  // The webhook route is registered into the same scope as the other billing routes.
  registerBillingWebhookRoute(scope, s);
}

}  // namespace corvane::main_api
