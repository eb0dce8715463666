/*
 * Stands in for an external payment provider. It serves checkout and portal pages, records a
 * payer's choice once, and reports it to the billing webhook. A GET shows a checkout session. A
 * POST calls `Sandbox::settle`, which records the outcome, sends a "payment.<outcome>" event
 * through `sender_` and leads to a 303 back to the session's return URL. `portalUrl` stores a
 * short-lived portal id that `showPortal` later resolves to an organization.
 */
#include "payments_sandbox/sandbox.hpp"

#include "billing/plans.hpp"
#include "main_api/billing_webhook.hpp"
#include "payments_sandbox/pages.hpp"
#include "store/billing.hpp"
#include "store/orgs.hpp"
#include "util/ids.hpp"
#include "http/form.hpp"

namespace corvane::payments_sandbox {

using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// 30 minutes, 1,800,000 ms.
constexpr std::int64_t kPortalLifetimeMs = 30 * 60 * 1000;

// Every page here is state that changes, so `no-store` keeps a browser from showing an old
// checkout after it was settled.
Response html(int status, std::string body) {
  Response res;
  res.status = status;
  res.body = std::move(body);
  res.set("Content-Type", "text/html; charset=utf-8");
  res.set("Cache-Control", "no-store");
  // Nothing runs on these pages, and no other site may frame the pay button.
  res.set("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'");
  res.set("X-Frame-Options", "DENY");
  return res;
}

// Unknown plan ids are shown as the raw id.
std::string planName(const std::string& planId) {
  const auto* plan = billing::findPlan(planId);
  return plan ? plan->name : planId;
}

using http::formField;

// Gives null when the configured billing provider is not a `Sandbox`, and `submitCheckout` then
// answers 404.
std::shared_ptr<Sandbox> sandboxOf(app::Services& s) { return std::dynamic_pointer_cast<Sandbox>(s.billing.provider); }

Response showCheckout(app::Services& s, const std::string& id) {
  auto conn = s.db.lock();
  auto session = store::findCheckoutSession(*conn, id);
  // Zero-amount sessions have no page and are treated as not found.
  if (!session || session->amount == 0) return html(404, notFoundPage());
  auto org = store::findOrganization(*conn, session->orgId);
  CheckoutView view{org ? org->name : std::string(), planName(session->planId), *session,
                    session->expiresAt <= util::nowMillis()};
  return html(200, checkoutPage(view));
}

Response submitCheckout(RequestContext& ctx, app::Services& s) {
  const auto& id = ctx.param("sessionId");
  auto outcome = formField(ctx.request().body, "outcome");
  // Any value besides the three buttons gets a 400 with the not-found page.
  if (!outcome || (*outcome != "succeeded" && *outcome != "failed" && *outcome != "cancelled")) {
    return html(400, notFoundPage());
  }
  auto sandbox = sandboxOf(s);
  std::optional<store::CheckoutSession> session;
  {
    auto conn = s.db.lock();
    session = store::findCheckoutSession(*conn, id);
  }
  // The lock taken for the lookup is already released, because `settle` takes the database lock
  // itself.
  if (!sandbox || !session || session->amount == 0) return html(404, notFoundPage());
  // A session is settled once; a second post, or one after expiry, only shows
  // how it stands.
  if (!sandbox->settle(id, *outcome)) return showCheckout(s, id);
  // 303 makes the browser follow the return URL with a GET rather than posting again.
  auto res = Response::empty(303);
  res.set("Location", session->returnUrl);
  res.set("Cache-Control", "no-store");
  return res;
}

Response showPortal(app::Services& s, const std::string& id) {
  auto conn = s.db.lock();
  auto now = util::nowMillis();
  auto orgId = store::portalSessionOrg(*conn, id, now);
  if (!orgId) return html(404, notFoundPage());
  auto org = store::findOrganization(*conn, *orgId);
  if (!org) return html(404, notFoundPage());
  PortalView view{org->name, org->plan ? planName(*org->plan) : std::string("None"),
                  main_api::billingStatus(store::latestCheckout(*conn, *orgId), org->plan.has_value(), now),
                  {}};
  // Takes 10 recent sessions and then drops zero-amount ones, so fewer than 10 rows may show.
  for (auto& p : store::recentCheckouts(*conn, *orgId, 10)) {
    if (p.amount > 0) view.payments.push_back(std::move(p));
  }
  return html(200, portalPage(view));
}

}  // namespace

Sandbox::Sandbox(app::Services& services, std::string publicUrl, WebhookSender::Target webhook,
                 std::vector<std::chrono::milliseconds> retryDelays)
    : services_(services),
      publicUrl_(std::move(publicUrl)),
      sender_(std::move(webhook), services.billing.webhookSecret, std::move(retryDelays)) {}

// Only builds the URL and writes nothing. The session must already exist for the page to answer.
std::string Sandbox::checkoutUrl(const std::string& sessionId) {
  return publicUrl_ + "/payments-sandbox/checkout/" + sessionId;
}

// Every call stores a new random id that expires after `kPortalLifetimeMs`, so earlier portal
// links keep working until they expire.
std::string Sandbox::portalUrl(const std::string& orgId) {
  auto id = util::randomToken(24);
  {
    auto conn = services_.db.lock();
    store::insertPortalSession(*conn, id, orgId, util::nowMillis() + kPortalLifetimeMs);
  }
  return publicUrl_ + "/payments-sandbox/portal/" + id;
}

bool Sandbox::settle(const std::string& sessionId, const std::string& outcome) {
  std::optional<store::CheckoutSession> session;
  {
    auto conn = services_.db.lock();
    // `recordPayerOutcome` refusing is what makes a second or late post return false without
    // sending another event.
    if (!store::recordPayerOutcome(*conn, sessionId, outcome, util::nowMillis())) return false;
    session = store::findCheckoutSession(*conn, sessionId);
  }
  if (!session) return false;
  json body{{"type", "payment." + outcome},
            {"data",
             {{"checkoutSessionId", session->id},
              {"orgId", session->orgId},
              {"planId", session->planId},
              {"amount", session->amount},
              {"currency", session->currency}}}};
  // Each event gets a fresh random id, and the delivery with its retries is left to `sender_`.
  sender_.send("evt_" + util::randomToken(18), body.dump());
  return true;
}

void registerRoutes(http::Router& router, app::Services& s) {
  router.add(http::Method::Get, "/payments-sandbox/checkout/{sessionId}",
             [&s](RequestContext& ctx) { return showCheckout(s, ctx.param("sessionId")); });
  router.add(http::Method::Post, "/payments-sandbox/checkout/{sessionId}",
             [&s](RequestContext& ctx) { return submitCheckout(ctx, s); });
  router.add(http::Method::Get, "/payments-sandbox/portal/{portalId}",
             [&s](RequestContext& ctx) { return showPortal(s, ctx.param("portalId")); });
}

// Maps wildcard bind addresses, including an empty host, to the loopback address of the same
// family. Any other host is returned unchanged.
std::string loopbackHost(const std::string& host) {
  if (host == "0.0.0.0" || host.empty()) return "127.0.0.1";
  if (host == "::" || host == "[::]") return "::1";
  return host;
}

}  // namespace corvane::payments_sandbox
