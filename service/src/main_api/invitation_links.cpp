/*
 * Decides what an invitation token still allows and carries out joining through it.
 * judgeInvitation turns a token into an InvitationState whose reason is empty only when the
 * invitation can be accepted now. validationAnswer renders that state as the JSON validation
 * answer, optionally from a signed-in user's point of view. requireAcceptableBy gates acceptance
 * on the state and the account's email, and joinThroughInvitation then marks the invitation
 * accepted and adds the member; these two are meant to run in that order inside one transaction.
 */
#include "main_api/invitation_links.hpp"

#include "main_api/org_admin.hpp"
#include "main_api/signup_rules.hpp"
#include "store/memberships.hpp"
#include "store/orgs.hpp"
#include "store/signup.hpp"
#include "store/users.hpp"

namespace corvane::main_api {

using http::HttpError;
using nlohmann::json;

namespace {

json optionalText(const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); }

}  // namespace

InvitationState judgeInvitation(db::Connection& conn, const store::InvitationSealer& sealer,
                                const std::string& token, std::int64_t now) {
  InvitationState out;
  // An empty token is never looked up. A revoked invitation is reported like an unknown one, with
  // no invitation in the state.
  auto inv = token.empty() ? std::nullopt : store::findInvitationByToken(conn, token);
  if (!inv || inv->status == "revoked") {
    out.reason = token.empty() ? "missing_token" : "not_found";
    return out;
  }
  out.invitation = inv;
  auto org = store::findOrganization(conn, inv->orgId);
  out.organizationName = org ? org->name : "";
  if (inv->invitedBy) out.inviterName = org_admin::inviterName(conn, *inv->invitedBy);

  // Reasons are checked in a fixed order and the first that applies wins. An accepted invitation
  // reports already_used even if it has also expired, and expiry is reported before an unready
  // workspace or an inviter who is no longer a member.
  if (inv->status == "accepted") {
    out.reason = "already_used";
    out.acceptedAt = store::invitationAcceptedAt(conn, inv->id);
  } else if (inv->status == "replaced") {
    // A replaced invitation points to the newest pending one for the same organization and
    // address. Without one, the reason is not_found, yet the invitation stays in the state, so the
    // answer still carries its details.
    auto newer = store::newestPendingInvitation(conn, inv->orgId, inv->email, now);
    if (newer) out.replacementToken = store::invitationToken(conn, sealer, newer->id);
    out.reason = out.replacementToken ? "replaced_by_newer" : "not_found";
  } else if (inv->expiresAt <= now) {
    out.reason = "expired";
  } else if (!org || org->setupState != "ready") {
    out.reason = "workspace_unavailable";
  } else if (!inv->invitedBy || !store::memberRole(conn, inv->orgId, *inv->invitedBy)) {
    out.reason = "inviter_unavailable";
  }
  return out;
}

json validationAnswer(db::Connection& conn, const InvitationState& state, const std::optional<std::string>& callerId) {
  if (!state.invitation) return {{"valid", false}, {"reason", state.reason}};
  const auto& inv = *state.invitation;
  auto invitee = store::findUserByEmail(conn, inv.email);
  // The signed-in caller is checked first. Without a caller, the account registered under the
  // invited address decides whether the holder is already a member.
  auto memberId = callerId ? callerId : invitee ? std::optional(invitee->id) : std::nullopt;
  bool alreadyMember = memberId && store::memberRole(conn, inv.orgId, *memberId).has_value();

  auto reason = state.reason;
  // Someone who is in the workspace already holds what the link offers.
  if (alreadyMember && (reason.empty() || reason == "already_used")) reason.clear();
  // acceptedAt is held in milliseconds and answered in whole seconds, so 5500 becomes 5.
  json answer = {{"valid", reason.empty()},
                 {"email", inv.email},
                 {"organizationName", state.organizationName},
                 {"organizationId", inv.orgId},
                 {"inviterName", state.inviterName},
                 {"userExists", invitee.has_value()},
                 {"alreadyMember", alreadyMember},
                 {"acceptedAt", state.acceptedAt ? json(*state.acceptedAt / 1000) : json(nullptr)},
                 {"replacedByNewerInvitation", state.replacementToken.has_value()},
                 {"replacementToken", optionalText(state.replacementToken)}};
  if (!reason.empty()) answer["reason"] = reason;
  return answer;
}

void requireAcceptableBy(const InvitationState& state, const std::string& email) {
  if (!state.invitation) throw HttpError(404, invitationReasonMessage(state.reason));
  if (state.invitation->email != email) {
    throw HttpError(403, "This invitation was sent to a different email address. Sign in with the invited email.");
  }
  // already_used passes here so that joinThroughInvitation can answer a user who already belongs.
  // Every other non-empty reason answers 410.
  if (!state.reason.empty() && state.reason != "already_used") {
    throw HttpError(410, invitationReasonMessage(state.reason));
  }
}

JoinResult joinThroughInvitation(db::Connection& conn, const store::Invitation& inv, const std::string& userId,
                                 std::int64_t now) {
  // An existing member keeps their current role rather than the invitation's, and joined is false.
  // The invitation is still marked accepted, and the result of that call is ignored.
  if (auto role = store::memberRole(conn, inv.orgId, userId)) {
    store::markInvitationAccepted(conn, inv.id, now);
    return {inv.orgId, *role, false};
  }
  // Only the accept that moves the invitation out of "pending" adds the member.
  if (!store::markInvitationAccepted(conn, inv.id, now)) throw HttpError(410, invitationReasonMessage("already_used"));
  store::addMember(conn, inv.orgId, userId, inv.role, now);
  return {inv.orgId, inv.role, true};
}

}  // namespace corvane::main_api
