/*
 * Carries a page message to a native service. invoke first opens the message with the PageKey,
 * then parses the JSON request, asks the permission set, and finally looks up the service named
 * between "plugin:" and '|'. Each refusal replies once with an error and stops; a granted request
 * hands its reply on to the service's handle. encode_bridge_reply shapes the answer the page's
 * script reads.
 */
#include "core/bridge.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace corvane {
namespace {

constexpr std::string_view kTarget = "corvane::bridge";
// 1 MiB, checked before any JSON parsing.
constexpr std::size_t kMaxMessageBytes = 1 << 20;

// Command names come from the page: keep them to one short line in the log.
std::string loggable(std::string_view text) {
  std::string out;
  // Control characters become '?' and the text is cut to 200 bytes, so a page cannot break or
  // flood log lines.
  for (char c : text.substr(0, 200)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  if (text.size() > 200) out += "...";
  return out;
}

}  // namespace

PageKey::PageKey() {
  // sodium_init must succeed before randombytes_buf is used.
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  // 64 hex characters plus the terminating NUL that sodium_bin2hex writes.
  std::array<char, 65> hex{};
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
  text_.assign(hex.data(), 64);
}

std::optional<std::string_view> PageKey::open(std::string_view message) const {
  // The key must be followed by a newline at exactly its length; a message holding only the key is
  // refused.
  if (message.size() <= text_.size() || message[text_.size()] != '\n') return std::nullopt;
  // sodium_memcmp compares in constant time, so timing does not show how much of a guessed key
  // matched.
  if (sodium_memcmp(message.data(), text_.data(), text_.size()) != 0) return std::nullopt;
  return message.substr(text_.size() + 1);
}

Result<BridgeRequest> parse_bridge_request(std::string_view message) {
  if (message.size() > kMaxMessageBytes) return Error{"bridge message too large"};
  // The non-throwing form: bad JSON yields a discarded value instead of an exception.
  auto parsed = nlohmann::json::parse(message, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return Error{"malformed bridge message"};
  const auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty()) {
    return Error{"malformed bridge message: missing command"};
  }
  BridgeRequest request{cmd->get<std::string>(), nlohmann::json::object()};
  // A missing or null args becomes an empty object, so services always receive an object.
  if (const auto args = parsed.find("args"); args != parsed.end() && !args->is_null()) {
    if (!args->is_object()) return Error{"malformed bridge message: args must be an object"};
    request.args = *args;
  }
  return request;
}

std::string encode_bridge_reply(const Result<nlohmann::json>& result) {
  nlohmann::json out = result.ok() ? nlohmann::json{{"ok", true}, {"value", result.value()}}
                                   : nlohmann::json{{"ok", false}, {"error", result.error()}};
  // A failure that kept a file also tells the page its path.
  if (!result.ok() && !result.failure().kept_file.empty()) out["path"] = result.failure().kept_file;
  // Invalid UTF-8 in strings is replaced instead of making dump throw.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Bridge::invoke(std::string_view window, std::string_view message, Reply reply) {
  const auto body = key_.open(message);
  if (!body) {
    // Nothing from such a message is logged: it comes from a page we do not trust.
    log_.warn(kTarget, "refused a message that did not come from the interface's main frame");
    reply(Error{"the host bridge is not available to this frame"});
    return;
  }
  auto request = parse_bridge_request(*body);
  if (!request) {
    log_.warn(kTarget, "refused a message from window \"" + std::string(window) + "\": " + request.error());
    reply(Error{request.error()});
    return;
  }
  const auto& command = request.value().command;
  const auto decision = permissions_.check(window, command, request.value().args);
  if (!decision.allowed()) {
    log_.warn(kTarget, "refused " + loggable(command) + " from window \"" + std::string(window) + "\": " +
                           loggable(decision.reason));
    reply(Error{decision.reason});
    return;
  }

  // Granted commands are "plugin:<service>|<name>".
  const auto bar = command.find('|');
  Service* service = nullptr;
  if (command.starts_with("plugin:") && bar != std::string::npos) {
    // Example: "plugin:updater|check" gives service "updater" (from index 7 up to the bar) and
    // command name "check".
    service = services_.find(std::string_view(command).substr(7, bar - 7));
  }
  if (service == nullptr) {
    log_.warn(kTarget, "no service answers " + loggable(command));
    reply(Error{"unknown command " + command});
    return;
  }
  log_.debug(kTarget, "invoke " + command);
  service->handle(std::string_view(command).substr(bar + 1), request.value().args, std::move(reply));
}

}  // namespace corvane
