#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The simulated providers' accounts: every account owns the same fixed
// resources (named after its login where a provider would), enough to reach
// the route limits: six calendars, nine Drive resources, a private
// repository and a Trello board without lists.
namespace corvane::apps_sim {

struct SimResource {
  std::string id;
  std::string name;
  std::string resourceKey;  // Drive only
  std::string kind;         // Drive: "folder" or "shared_drive"
  bool flag = false;        // GitHub private, Calendar primary
  std::string tag;          // Vercel team, Railway workspace
  std::vector<std::pair<std::string, std::string>> lists;  // Trello lists (id, name)
};

std::vector<SimResource> resourcesOf(std::string_view providerKey, const std::string& login);

// The resources as the provider's list call answers them (GitHub ids are
// numbers there).
nlohmann::json resourcesWire(std::string_view providerKey, const std::string& login);

}  // namespace corvane::apps_sim
