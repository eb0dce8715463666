#pragma once
// The one channel from the page to the native services: a command name and a
// JSON record in, one answer or error out. The sender and the permission set
// are checked here, so no platform backend can forget them.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "core/logger.h"
#include "core/permissions.h"
#include "core/result.h"
#include "core/services.h"

namespace corvane {

struct BridgeRequest {
  std::string command;
  nlohmann::json args;
};

// The page sends {"cmd": "plugin:x|y", "args": {...}}; args may be omitted.
Result<BridgeRequest> parse_bridge_request(std::string_view message);

// What the page's bridge script receives: {"ok":true,"value":...} or {"ok":false,"error":"..."}.
std::string encode_bridge_reply(const Result<nlohmann::json>& result);

// A secret made at start that only the interface's own main-frame document
// receives (in its start-up script, never in a subframe). Every message to
// the host opens with it and a newline, so a frame inside the interface
// (another origin's page, an embedded kit) cannot speak for the interface.
class PageKey {
 public:
  PageKey();
  const std::string& text() const { return text_; }
  // The message after the key, or none when it does not open with the key.
  std::optional<std::string_view> open(std::string_view message) const;

 private:
  std::string text_;
};

class Bridge {
 public:
  Bridge(const PermissionSet& permissions, ServiceRegistry& services, Logger& log)
      : permissions_(permissions), services_(services), log_(log) {}

  // `message` is the page key, a newline and the request.
  void invoke(std::string_view window, std::string_view message, Reply reply);
  const PageKey& key() const { return key_; }

 private:
  const PermissionSet& permissions_;
  ServiceRegistry& services_;
  Logger& log_;
  PageKey key_;
};

}  // namespace corvane
