#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/services.hpp"
#include "http/message.hpp"

namespace corvane::auth {

// Who is calling, from a checked bearer token.
struct Caller {
  std::string userId;
  std::optional<std::string> orgId;  // the organization the token is bound to
  std::string jti;
  std::int64_t exp = 0;
};

// The bearer step of every authenticated route: signature, expiry, revocation
// and the user's existence. Throws HttpError(401) otherwise.
Caller authenticate(const http::Request& req, app::Services& services);

// The organization the caller's token is bound to, provided the caller is still
// a member. Throws 403 when the token names no organization or the caller left.
std::string requireBoundOrg(const Caller& caller, app::Services& services);

// Throws 404 for an unknown organization and 403 when `userId` is not a member;
// returns the member's role.
std::string requireMembership(app::Services& services, const std::string& orgId,
                              const std::string& userId);

}  // namespace corvane::auth
