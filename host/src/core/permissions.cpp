#include "core/permissions.h"

#include <algorithm>
#include <cctype>

namespace corvane {

std::string url_scheme(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
    scheme += static_cast<char>(std::tolower(u));
  }
  return scheme;
}

Decision PermissionSet::check(std::string_view window, std::string_view command, const nlohmann::json& args) const {
  for (const auto& capability : capabilities_) {
    if (capability.window != window) continue;
    for (const auto& rule : capability.rules) {
      if (rule.command != command) continue;
      if (!rule.granted) return {Verdict::NotGranted, std::string(command) + " is not allowed"};
      if (rule.url_schemes.empty()) return {Verdict::Allowed, {}};
      const auto url = args.is_object() && args.contains("url") && args["url"].is_string()
                           ? args["url"].get<std::string>()
                           : std::string();
      const auto scheme = url_scheme(url);
      if (!scheme.empty() &&
          std::find(rule.url_schemes.begin(), rule.url_schemes.end(), scheme) != rule.url_schemes.end()) {
        return {Verdict::Allowed, {}};
      }
      // The reason names only the scheme: addresses can carry tokens and end up in the log.
      return {Verdict::OutOfScope, std::string(command) + ": " +
                                       (scheme.empty() ? std::string("no url with a scheme given")
                                                       : "the url scheme \"" + scheme + "\" is not allowed")};
    }
  }
  return {Verdict::NotGranted, std::string(command) + " is not allowed for the window \"" + std::string(window) + "\""};
}

PermissionSet default_permission_set() {
  auto grant = [](std::string command) { return CommandRule{std::move(command), true, {}}; };
  std::vector<CommandRule> rules = {
      grant("plugin:updater|check"),
      grant("plugin:updater|download"),
      grant("plugin:updater|install"),
      grant("plugin:updater|download_and_install"),
      grant("plugin:process|exit"),
      grant("plugin:process|restart"),
      grant("plugin:mic-recorder|start_recording"),
      grant("plugin:mic-recorder|stop_recording"),
      CommandRule{"plugin:opener|open_url", true, {"mailto", "tel", "http", "https"}},
      grant("plugin:opener|reveal_item_in_dir"),
      // The interface cannot write into the host's log.
      CommandRule{"plugin:log|log", false, {}},
  };
  for (const char* command : {"is_permission_granted", "request_permission", "permission_state", "notify", "show",
                              "batch", "get_active", "get_pending", "cancel", "cancel_all", "remove_active",
                              "create_channel", "delete_channel", "list_channels", "register_action_types",
                              "register_listener"}) {
    rules.push_back(grant(std::string("plugin:notification|") + command));
  }
  return PermissionSet({Capability{"main", std::move(rules)}});
}

}  // namespace corvane
