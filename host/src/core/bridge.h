#pragma once
// The one channel from the page to the native services: a command name and a
// JSON record in, one answer or error out. The permission set is checked here,
// so no platform backend can forget it.
#include <nlohmann/json.hpp>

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

class Bridge {
 public:
  Bridge(const PermissionSet& permissions, ServiceRegistry& services, Logger& log)
      : permissions_(permissions), services_(services), log_(log) {}

  void invoke(std::string_view window, std::string_view message, Reply reply);

 private:
  const PermissionSet& permissions_;
  ServiceRegistry& services_;
  Logger& log_;
};

}  // namespace corvane
