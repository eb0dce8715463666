#pragma once

#include <cstdint>
#include <string>

namespace corvane::billing {

// What the main API asks of the payment provider. The reference service has
// one implementation, the local sandbox (payments_sandbox/); a hosted
// provider would be another.
class PaymentProvider {
 public:
  virtual ~PaymentProvider() = default;

  // The page where the payer settles the checkout session `sessionId`
  // (already stored with its organization, plan, amount and return address).
  virtual std::string checkoutUrl(const std::string& sessionId) = 0;
  // A short-lived page showing the organization's plan and recent payments.
  virtual std::string portalUrl(const std::string& orgId) = 0;
};

}  // namespace corvane::billing
