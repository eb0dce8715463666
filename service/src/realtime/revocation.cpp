#include "realtime/revocation.hpp"

#include "app/services.hpp"
#include "store/orgs.hpp"
#include "util/ids.hpp"

namespace corvane::realtime {

nlohmann::json workspaceAccessRevokedEvent(app::Services& s, const std::string& orgId,
                                           const std::string& userId) {
  std::optional<std::string> next;
  {
    auto conn = s.db.lock();
    for (const auto& m : store::membershipsOf(*conn, userId)) {
      if (m.org.id != orgId && m.org.setupState == "ready") {
        next = m.org.id;
        break;
      }
    }
  }
  auto token = s.tokens.sign(s.tokens.claimsFor(userId, next, util::nowSeconds()));
  return {{"type", "workspace-access-revoked"},
          {"orgId", orgId},
          {"replacementToken", token},
          {"replacementOrgId", next ? nlohmann::json(*next) : nlohmann::json(nullptr)}};
}

}  // namespace corvane::realtime
