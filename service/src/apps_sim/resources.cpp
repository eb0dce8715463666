/*
 * Builds the fixed resources that a simulated provider reports for an account, then reshapes them
 * into that provider's field names and types. resourcesOf decides which resources exist, and
 * resourcesWire only renames and retypes them per provider. Both branch on the same provider keys,
 * and an unknown key gives an empty list from each.
 */
#include "apps_sim/resources.hpp"

namespace corvane::apps_sim {

using nlohmann::json;

std::vector<SimResource> resourcesOf(std::string_view providerKey, const std::string& login) {
  const std::string owner = login.empty() ? "account" : login.substr(0, login.find('@'));
  if (providerKey == "github") {
    return {
        {"1001", owner + "/corvane-web", "", "", false, "", {}},
        {"1002", owner + "/corvane-service", "", "", false, "", {}},
        {"1003", owner + "/infrastructure", "", "", true, "", {}},
    };
  }
  if (providerKey == "google_drive") {
    std::vector<SimResource> out;
    const char* names[] = {"Design", "Finance", "Hiring", "Marketing", "Product specs",
                           "Research", "Sales", "Engineering drive", "Company drive"};
    for (int i = 0; i < 9; ++i) {
      // Only i=7 and i=8, the last two names, are shared drives; the other seven are folders. Ids
      // and keys count from 1, so i=0 gives "drive-1" and "rk-1".
      bool shared = i >= 7;
      out.push_back({"drive-" + std::to_string(i + 1), names[i], "rk-" + std::to_string(i + 1),
                     shared ? "shared_drive" : "folder", false, "", {}});
    }
    return out;
  }
  if (providerKey == "google_calendar") {
    return {
        {"cal-primary", login.empty() ? "Primary" : login, "", "", true, "", {}},
        {"cal-team", "Team", "", "", false, "", {}},
        {"cal-releases", "Releases", "", "", false, "", {}},
        {"cal-holidays", "Holidays", "", "", false, "", {}},
        {"cal-interviews", "Interviews", "", "", false, "", {}},
        {"cal-oncall", "On-call", "", "", false, "", {}},
    };
  }
  if (providerKey == "vercel") {
    return {
        {"prj_web", "corvane-web", "", "", false, owner + "-team", {}},
        {"prj_docs", "corvane-docs", "", "", false, owner + "-team", {}},
        {"prj_site", "marketing-site", "", "", false, "", {}},
    };
  }
  if (providerKey == "railway") {
    return {
        {"rw-api", "corvane-api", "", "", false, owner + "'s workspace", {}},
        {"rw-worker", "corvane-worker", "", "", false, owner + "'s workspace", {}},
    };
  }
  if (providerKey == "trello") {
    return {
        {"board-roadmap", "Product roadmap", "", "", false, "",
         {{"list-backlog", "Backlog"}, {"list-doing", "Doing"}, {"list-done", "Done"}}},
        {"board-launch", "Launch plan", "", "", false, "", {{"list-todo", "To do"}, {"list-shipped", "Shipped"}}},
        {"board-ideas", "Ideas", "", "", false, "", {}},
    };
  }
  return {};
}

json resourcesWire(std::string_view providerKey, const std::string& login) {
  json out = json::array();
  for (const auto& r : resourcesOf(providerKey, login)) {
    if (providerKey == "github") {
      // stoll turns the id back into a number, which works because every GitHub id above is digits
      // only.
      out.push_back({{"id", std::stoll(r.id)}, {"full_name", r.name}, {"private", r.flag}});
    } else if (providerKey == "google_drive") {
      out.push_back({{"id", r.id}, {"resourceKey", r.resourceKey}, {"name", r.name}, {"kind", r.kind}});
    } else if (providerKey == "google_calendar") {
      out.push_back({{"id", r.id}, {"summary", r.name}, {"primary", r.flag}});
    } else if (providerKey == "vercel") {
      json p{{"id", r.id}, {"name", r.name}};
      // The teamName field is left out when the tag is empty, as for "prj_site". Railway always
      // sends workspaceName.
      if (!r.tag.empty()) p["teamName"] = r.tag;
      out.push_back(std::move(p));
    } else if (providerKey == "railway") {
      out.push_back({{"id", r.id}, {"name", r.name}, {"workspaceName", r.tag}});
    } else if (providerKey == "trello") {
      json lists = json::array();
      for (const auto& [id, name] : r.lists) lists.push_back({{"id", id}, {"name", name}});
      out.push_back({{"id", r.id}, {"name", r.name}, {"lists", std::move(lists)}});
    }
  }
  return out;
}

}  // namespace corvane::apps_sim
