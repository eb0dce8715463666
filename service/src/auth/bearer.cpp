/*
 * Authenticates requests from their bearer token and checks workspace membership. Every failure
 * throws an HttpError with a 401, 403 or 404 status instead of returning a value. authenticate
 * runs first and its Caller feeds requireBoundOrg; each function holds the database lock only for
 * its own lookups.
 */
#include "auth/bearer.hpp"

#include "store/orgs.hpp"
#include "store/signup.hpp"
#include "store/users.hpp"
#include "util/ids.hpp"

namespace corvane::auth {

namespace {
// Shared by every check after the header, so the response does not tell which check failed.
constexpr const char* kInvalidToken = "Invalid or expired token";
}

Caller authenticate(const http::Request& req, app::Services& services) {
  auto header = req.header("authorization");
  constexpr std::string_view kScheme = "Bearer ";
  // The header must be longer than the scheme, so "Bearer " with nothing after it is refused; the
  // scheme is matched case-sensitively.
  if (!header || header->size() <= kScheme.size() ||
      header->substr(0, kScheme.size()) != kScheme) {
    throw http::HttpError(401, "Authentication required");
  }
  // Signature and expiry are checked without the database; the lock is taken only for the checks
  // that need stored state.
  auto check = services.tokens.verify(header->substr(kScheme.size()), util::nowSeconds());
  if (!check) throw http::HttpError(401, kInvalidToken);
  const auto& claims = *check.claims;
  auto conn = services.db.lock();
  if (store::isTokenRevoked(*conn, claims.jti)) throw http::HttpError(401, kInvalidToken);
  if (!store::findUserById(*conn, claims.sub)) throw http::HttpError(401, kInvalidToken);
  // A password reset ends every session issued up to its second.
  if (auto cutoff = store::sessionsValidAfter(*conn, claims.sub); cutoff && claims.iat <= *cutoff) {
    throw http::HttpError(401, kInvalidToken);
  }
  return Caller{claims.sub, claims.orgId, claims.jti, claims.exp};
}

std::string requireBoundOrg(const Caller& caller, app::Services& services) {
  if (!caller.orgId) throw http::HttpError(403, "No workspace selected for this session");
  auto conn = services.db.lock();
  // Membership is checked again on every call because a token stays valid after its holder leaves
  // the workspace.
  if (!store::memberRole(*conn, *caller.orgId, caller.userId)) {
    throw http::HttpError(403, "You are no longer a member of this workspace");
  }
  return *caller.orgId;
}

std::string requireMembership(app::Services& services, const std::string& orgId,
                              const std::string& userId) {
  auto conn = services.db.lock();
  // The organization is looked up first, so an unknown id gives 404 rather than 403.
  if (!store::findOrganization(*conn, orgId)) throw http::HttpError(404, "Organization not found");
  auto role = store::memberRole(*conn, orgId, userId);
  if (!role) throw http::HttpError(403, "You are not a member of this organization");
  return *role;
}

}  // namespace corvane::auth
