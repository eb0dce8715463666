#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/billing.hpp"

namespace corvane::payments_sandbox {

std::string escapeHtml(std::string_view text);
// "$12.00" for USD, else "12.00 EUR".
std::string formatAmount(std::int64_t minorUnits, std::string_view currency);

struct CheckoutView {
  std::string organization;
  std::string planName;
  store::CheckoutSession session;
  bool expired = false;
};

// The open checkout with its three choices, or the state it ended in.
std::string checkoutPage(const CheckoutView& view);

struct PortalView {
  std::string organization;
  std::string planName;
  std::string status;
  std::vector<store::CheckoutSession> payments;
};

std::string portalPage(const PortalView& view);
std::string notFoundPage();

}  // namespace corvane::payments_sandbox
