#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::billing {

// Signed payment events: "v1," + Base64(HMAC-SHA256(secret, "{id}.{timestamp}.{body}")).
std::string signWebhook(std::string_view secret, std::string_view id, std::int64_t timestamp,
                        std::string_view body);

enum class WebhookCheck { Valid, MissingHeader, BadTimestamp, BadSignature, Stale };

inline constexpr std::int64_t kWebhookToleranceSeconds = 300;

// Checks the three headers of one delivery. The signature header may carry
// several space-separated signatures (a secret being rotated); one match is
// enough. The signature is checked before the clock, so a caller without the
// secret learns nothing about timing.
WebhookCheck verifyWebhook(std::string_view secret, std::optional<std::string_view> id,
                           std::optional<std::string_view> timestamp, std::optional<std::string_view> signature,
                           std::string_view body, std::int64_t nowSeconds);

}  // namespace corvane::billing
