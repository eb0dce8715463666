#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::store {

struct Organization {
  std::string id;
  std::string name;
  std::optional<std::string> plan;
  std::string setupState;  // "ready" once usable
  std::optional<std::string> createdBy;
  std::int64_t createdAt = 0;
};

struct Membership {
  Organization org;
  std::string role;  // "owner", "admin" or "member"
};

std::optional<Organization> findOrganization(db::Connection& conn, const std::string& id);
std::optional<std::string> memberRole(db::Connection& conn, const std::string& orgId,
                                      const std::string& userId);
// The user's organizations in the order they joined them.
std::vector<Membership> membershipsOf(db::Connection& conn, const std::string& userId);

nlohmann::json organizationJson(const Organization& org);

}  // namespace corvane::store
