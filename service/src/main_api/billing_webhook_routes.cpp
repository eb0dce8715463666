// The payment provider's events. Each is signed with the shared webhook
// secret, applied once (by its webhook-id) and only to a checkout that is
// still open, so retries and late duplicates change nothing.
#include <spdlog/spdlog.h>

#include "billing/webhook_signature.hpp"
#include "main_api/billing_webhook.hpp"
#include "store/orgs.hpp"
#include "util/ids.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// Maps an event type to a checkout outcome; any other type yields none, so the event is recorded
// but applied to no session.
std::optional<std::string> outcomeOf(const std::string& type) {
  if (type == "payment.succeeded") return "succeeded";
  if (type == "payment.failed") return "failed";
  if (type == "payment.cancelled") return "cancelled";
  return std::nullopt;
}

// Returns an empty string when the key is missing or its value is not a string, so callers compare
// values without checking for absence.
std::string textField(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Response webhook(RequestContext& ctx, app::Services& s) {
  const auto& req = ctx.request();
  auto check = billing::verifyWebhook(s.billing.webhookSecret, req.header("webhook-id"),
                                      req.header("webhook-timestamp"), req.header("webhook-signature"), req.body,
                                      util::nowSeconds());
  // A missing header or a bad signature answers 401, and a malformed or stale timestamp answers
  // 400; the body is only read once the event is valid.
  switch (check) {
    case billing::WebhookCheck::Valid:
      break;
    case billing::WebhookCheck::MissingHeader:
    case billing::WebhookCheck::BadSignature:
      throw HttpError(401, "Invalid webhook signature");
    case billing::WebhookCheck::BadTimestamp:
    case billing::WebhookCheck::Stale:
      throw HttpError(400, "Webhook timestamp is outside the accepted window");
  }
  const auto& body = ctx.jsonBody();
  auto type = textField(body, "type");
  auto dataIt = body.find("data");
  if (type.empty() || dataIt == body.end() || !dataIt->is_object()) {
    throw HttpError(400, "A webhook needs a type and data");
  }
  auto sessionId = textField(*dataIt, "checkoutSessionId");
  // Verification returned Valid rather than MissingHeader, so the webhook-id header is present
  // here.
  std::string eventId(*req.header("webhook-id"));
  auto outcome = outcomeOf(type);

  auto conn = s.db.lock();
  db::Transaction tx(*conn);
  // The event id is recorded first, inside the transaction, so a repeat delivery of the same id is
  // answered as a duplicate without touching any checkout.
  if (!store::recordWebhookEvent(*conn, eventId, type, util::nowMillis())) {
    return Response::json(200, {{"received", true}, {"duplicate", true}});
  }
  bool applied = false;
  // An unknown event type skips the session lookup and ends with applied false.
  auto session = outcome ? store::findCheckoutSession(*conn, sessionId) : std::nullopt;
  // The event must describe the checkout it names; the stored record, not the
  // event, says which organization and plan are meant.
  if (session && textField(*dataIt, "orgId") == session->orgId && textField(*dataIt, "planId") == session->planId &&
      store::closeCheckout(*conn, session->id, *outcome, util::nowMillis())) {
    // The plan changes only on a succeeded outcome, and only after closeCheckout returned true for
    // this session.
    if (*outcome == "succeeded") store::setOrganizationPlan(*conn, session->orgId, session->planId);
    applied = true;
  }
  // The transaction is committed even when nothing applied, so the event id stays recorded and a
  // retry is answered as a duplicate.
  tx.commit();
  if (!applied) spdlog::info("payment event {} ({}) changed nothing", eventId, type);
  return Response::json(200, {{"received", true}, {"applied", applied}});
}

}  // namespace

void registerBillingWebhookRoute(http::Router::Scope& scope, app::Services& s) {
  scope.post("/billing/webhook", [&s](RequestContext& ctx) { return webhook(ctx, s); });
}

}  // namespace corvane::main_api
