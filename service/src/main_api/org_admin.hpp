#pragma once

// Shared pieces of the organization administration routes (memberships,
// invitations, access requests).

#include <optional>
#include <string>

#include "app/services.hpp"
#include "auth/bearer.hpp"
#include "http/router.hpp"

namespace corvane::main_api::org_admin {

// The caller as a member of the organization named by the {orgId} parameter.
struct Actor {
  auth::Caller caller;
  std::string orgId;
  std::string role;
};

bool isManagerRole(const std::string& role);

// Authenticates and requires membership of {orgId} (404 unknown, 403 not a member).
Actor memberOfPathOrg(http::RequestContext& ctx, app::Services& s);
// 403 unless the role is owner or admin.
void requireManager(const std::string& role);
// 403 unless the role is owner.
void requireOwner(const std::string& role);

struct InvitationMail {
  std::string email;
  std::string token;
  std::string organizationName;
  std::string inviterName;  // may be empty
};

// How invitation mails name the person who sent them.
std::string inviterName(db::Connection& conn, const std::string& userId);

// "{public address}/?inviteToken={token}"
std::string invitationLink(const app::Services& s, const std::string& token);
// Writes the invitation mail to the outbox; a failure is logged, never thrown,
// since the invitation itself is stored already.
void mailInvitation(app::Services& s, const InvitationMail& mail);

// Shown when an earlier pending invitation to the same address was replaced.
inline constexpr const char* kReplacedWarning =
    "An earlier invitation to this address was replaced; its link no longer works.";

// Route groups, registered by registerOrgAdministrationRoutes.
void registerMembershipRoutes(http::Router::Scope& scope, app::Services& s);
void registerInvitationAdminRoutes(http::Router::Scope& scope, app::Services& s);
void registerAccessRequestRoutes(http::Router::Scope& scope, app::Services& s);

}  // namespace corvane::main_api::org_admin
