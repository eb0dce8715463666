#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "billing/provider.hpp"

namespace corvane::billing {

// What the billing routes need beyond the database; filled in by the server
// once its address is known.
struct Context {
  // Signs and checks payment events (CORVANE_PAYMENT_WEBHOOK_SECRET, else
  // DATA/payment-webhook-secret). Never logged.
  std::string webhookSecret;
  // The interface's origins (those allowed for CORS): the only places a
  // checkout may send the browser back to.
  std::vector<std::string> interfaceOrigins;
  std::shared_ptr<PaymentProvider> provider;
};

// The webhook secret from the environment, else from the data folder,
// created there (0600) on first start.
std::string loadOrCreateWebhookSecret(const std::string& dataDir);

// "scheme://host[:port]" of an absolute address, lower-cased; none for text
// that is not a plain absolute address (no credentials, no spaces or
// control characters).
std::optional<std::string> originOf(std::string_view url);

}  // namespace corvane::billing
