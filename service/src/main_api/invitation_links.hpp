#pragma once

// Invitation links as their holder sees them: whether a token can still be
// used, and joining through it. Shared by validation, acceptance, sign-up and
// sign-in with an invitation.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/services.hpp"
#include "store/invitations.hpp"

namespace corvane::main_api {

struct InvitationState {
  std::optional<store::Invitation> invitation;  // none for an unknown token
  std::string reason;                           // empty while the invitation can be accepted
  std::string organizationName;
  std::string inviterName;
  std::optional<std::string> replacementToken;  // of the newer pending invitation
  std::optional<std::int64_t> acceptedAt;       // ms
};

InvitationState judgeInvitation(db::Connection& conn, const store::InvitationSealer& sealer,
                                const std::string& token, std::int64_t now);

// The validation answer. With `callerId` it is judged for that signed-in user:
// an invitation they already accepted, or to a workspace they already belong
// to, is valid with `alreadyMember`.
nlohmann::json validationAnswer(db::Connection& conn, const InvitationState& state,
                                const std::optional<std::string>& callerId);

// Throws HttpError unless the invitation can be accepted by the account with
// `email` (lower-cased): 404/410 with the reason's text, 403 for another
// address, so a forwarded link never admits another account.
void requireAcceptableBy(const InvitationState& state, const std::string& email);

struct JoinResult {
  std::string orgId;
  std::string role;
  bool joined = false;  // false when the user already was a member
};

// Adds the user with the invitation's role and marks it accepted (once, even
// when two accepts race). Call inside a transaction, after requireAcceptableBy.
JoinResult joinThroughInvitation(db::Connection& conn, const store::Invitation& invitation,
                                 const std::string& userId, std::int64_t now);

}  // namespace corvane::main_api
