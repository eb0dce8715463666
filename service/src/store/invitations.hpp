#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "store/invitation_tokens.hpp"

namespace corvane::store {

inline constexpr std::int64_t kInvitationLifetimeMillis = 7LL * 24 * 3600 * 1000;

struct Invitation {
  std::string id;
  std::string orgId;
  std::string email;  // lower-cased
  std::string role;
  std::optional<std::string> invitedBy;
  std::int64_t createdAt = 0;  // ms
  std::int64_t expiresAt = 0;  // ms
  std::string status;          // "pending", "accepted", "revoked" or "replaced"
};

struct CreatedInvitation {
  Invitation invitation;
  std::string token;  // in clear only here, for the mail
  bool replacedEarlier = false;
};

// A new pending invitation with a fresh token; an earlier pending invitation
// to the same address for the organization becomes "replaced".
// An invitation from a row whose first columns are id, org_id, email, role,
// invited_by, created_at, expires_at, status.
Invitation readInvitation(const db::Statement& st);

CreatedInvitation createInvitation(db::Connection& conn, const InvitationSealer& sealer, const std::string& orgId,
                                   const std::string& email, const std::optional<std::string>& invitedBy,
                                   std::int64_t now, const std::string& role = "member");

// Newest first.
std::vector<Invitation> invitationsOfOrg(db::Connection& conn, const std::string& orgId);
std::optional<Invitation> findInvitation(db::Connection& conn, const std::string& id);
// Finds an invitation by the token from its link (compares hashes).
std::optional<Invitation> findInvitationByToken(db::Connection& conn, const std::string& token);
// The token of an invitation, unsealed (for showing or re-sending its link).
std::optional<std::string> invitationToken(db::Connection& conn, const InvitationSealer& sealer,
                                           const std::string& id);
void setInvitationStatus(db::Connection& conn, const std::string& id, const std::string& status);

struct PendingInvitation {
  std::string token;
  std::string organizationName;
  std::string inviterName;
  std::int64_t expiresAt = 0;
};

// Unexpired pending invitations to `email` for organizations `userId` is not
// yet a member of, oldest first.
std::vector<PendingInvitation> pendingInvitationsFor(db::Connection& conn, const InvitationSealer& sealer,
                                                     const std::string& email, const std::string& userId,
                                                     std::int64_t now);

// Rows written before tokens were hashed still hold the clear token in
// token_hash: hash and seal them. Runs at start-up; idempotent.
void sealLegacyInvitationTokens(db::Connection& conn, const InvitationSealer& sealer);

// {id, invitee_email, role, status, isExpired, remainingDays, created_at, expires_at}
nlohmann::json invitationJson(const Invitation& invitation, std::int64_t now);

}  // namespace corvane::store
