#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace corvane::app {
struct Services;
}

namespace corvane::realtime {

// "workspace-access-revoked" for a user who lost `orgId`, carrying a token for
// the next workspace they can still open (replacementOrgId), or, with none
// left, a token bound to no workspace (replacementOrgId null). Takes the
// database lock.
nlohmann::json workspaceAccessRevokedEvent(app::Services& s, const std::string& orgId,
                                           const std::string& userId);

}  // namespace corvane::realtime
