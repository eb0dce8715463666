#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/services.hpp"
#include "http/router.hpp"
#include "store/billing.hpp"

namespace corvane::main_api {

// POST "/billing/webhook": the payment provider's signed events (no bearer).
void registerBillingWebhookRoute(http::Router::Scope& scope, app::Services& services);

// "/billing/status": the latest checkout decides ("pending" while it is open,
// "active", "payment_failed", "payment_cancelled"); without one, the plan.
std::string billingStatus(const std::optional<store::CheckoutSession>& latest, bool hasPlan, std::int64_t nowMs);

}  // namespace corvane::main_api
