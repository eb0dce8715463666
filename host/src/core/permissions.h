#pragma once
// Which bridge commands a window may call. Commands are plugin-namespaced:
// "plugin:<service>|<command>". Anything not granted in the table is refused.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct CommandRule {
  std::string command;
  bool granted = false;
  // When non-empty, the command's "url" argument must use one of these schemes.
  std::vector<std::string> url_schemes;
};

struct Capability {
  std::string window;
  std::vector<CommandRule> rules;
};

enum class Verdict { Allowed, NotGranted, OutOfScope };

struct Decision {
  Verdict verdict;
  std::string reason;  // empty when allowed
  bool allowed() const { return verdict == Verdict::Allowed; }
};

class PermissionSet {
 public:
  explicit PermissionSet(std::vector<Capability> capabilities) : capabilities_(std::move(capabilities)) {}

  Decision check(std::string_view window, std::string_view command, const nlohmann::json& args) const;

 private:
  std::vector<Capability> capabilities_;
};

// The interface's capability for the window "main".
PermissionSet default_permission_set();

// Lower-cased scheme of an absolute URL ("https" for "HTTPS://x"), or empty.
std::string url_scheme(std::string_view url);

}  // namespace corvane
