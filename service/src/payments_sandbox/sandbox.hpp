#pragma once

#include <memory>
#include <string>

#include "app/services.hpp"
#include "billing/provider.hpp"
#include "http/router.hpp"
#include "payments_sandbox/webhook_sender.hpp"

namespace corvane::payments_sandbox {

// The payment provider played locally: a server-rendered checkout page where
// the payer pays, declines or cancels (no card details anywhere), a portal
// page, and signed events to the main API's webhook.
class Sandbox : public billing::PaymentProvider {
 public:
  Sandbox(app::Services& services, std::string publicUrl, WebhookSender::Target webhook,
          std::vector<std::chrono::milliseconds> retryDelays = WebhookSender::standardRetryDelays());

  std::string checkoutUrl(const std::string& sessionId) override;
  std::string portalUrl(const std::string& orgId) override;

  // The payer's choice on the checkout page. True when it was taken (the
  // session was open and had not expired); the event then goes out.
  bool settle(const std::string& sessionId, const std::string& outcome);

 private:
  app::Services& services_;
  std::string publicUrl_;
  WebhookSender sender_;
};

// Pages under "/payments-sandbox" (outside the main API). They find the
// sandbox through the services' provider, set once the service listens.
void registerRoutes(http::Router& router, app::Services& services);

// The loopback address to reach a service listening on `host`.
std::string loopbackHost(const std::string& host);

}  // namespace corvane::payments_sandbox
