#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::store {

// A checkout as the main API sees it (`status`) and as the payer left it at
// the provider (`payerOutcome`); the two differ until the provider's event
// has arrived.
struct CheckoutSession {
  std::string id;
  std::string orgId;
  std::string planId;
  std::int64_t amount = 0;
  std::string currency;
  std::string returnUrl;
  std::string status;  // "open", "succeeded", "failed", "cancelled"
  std::int64_t createdAt = 0;
  std::int64_t expiresAt = 0;
  std::optional<std::int64_t> completedAt;
  std::optional<std::string> payerOutcome;  // "succeeded", "failed", "cancelled"
};

void insertCheckoutSession(db::Connection& conn, const CheckoutSession& session);
std::optional<CheckoutSession> findCheckoutSession(db::Connection& conn, const std::string& id);
// The organization's most recent checkout, whatever its state.
std::optional<CheckoutSession> latestCheckout(db::Connection& conn, const std::string& orgId);
// Finished checkouts, newest first.
std::vector<CheckoutSession> recentCheckouts(db::Connection& conn, const std::string& orgId, int limit);

// Records a delivered event id; false when it was seen before.
bool recordWebhookEvent(db::Connection& conn, const std::string& id, const std::string& type, std::int64_t now);
// Moves an open checkout to `status`; false when it was no longer open.
bool closeCheckout(db::Connection& conn, const std::string& id, const std::string& status, std::int64_t now);
void setOrganizationPlan(db::Connection& conn, const std::string& orgId, const std::string& planId);

// The provider's side: the payer's choice, taken once and only before expiry.
bool recordPayerOutcome(db::Connection& conn, const std::string& id, const std::string& outcome, std::int64_t now);

// Short-lived links to the provider's customer portal.
void insertPortalSession(db::Connection& conn, const std::string& id, const std::string& orgId,
                         std::int64_t expiresAt);
// The organization of a portal link that has not expired.
std::optional<std::string> portalSessionOrg(db::Connection& conn, const std::string& id, std::int64_t now);

}  // namespace corvane::store
