#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/services.hpp"
#include "db/database.hpp"

namespace corvane::main_api {

// Tests make the next `count` organization setups stop half-way, leaving the
// organization "pending" until a member's next "/user/orgs" finishes it.
void failNextWorkspaceSetups(int count);

struct CreatedWorkspace {
  std::string orgId;
  std::string name;
  bool needsRepair = false;
};

// Creates the organization for `ownerId` inside the caller's transaction.
// Throws HttpError for a name that breaks the rules or whose slug is reserved;
// answers none when the slug is taken.
std::optional<CreatedWorkspace> createWorkspaceFor(db::Connection& conn, const std::string& rawName,
                                                  const std::string& ownerId,
                                                  const std::optional<std::string>& teamSize, std::int64_t now);

// Same name checks without writing: throws for a bad name, false when taken.
bool workspaceNameFree(db::Connection& conn, const std::string& rawName);

// The 409 answer for a taken name.
nlohmann::json organizationNameTakenAnswer();

// A session for the new workspace, or an unbound one while it still needs repair.
std::string sessionForWorkspace(app::Services& s, const std::string& userId, const CreatedWorkspace& workspace);

}  // namespace corvane::main_api
