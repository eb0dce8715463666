#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "store/invitations.hpp"

namespace corvane::store {

// Accounts and workspaces made by people themselves (sign-up, a new
// organization, an accepted invitation) and account recovery. Callers check
// input rules and hold a transaction where several writes belong together.

bool slugTaken(db::Connection& conn, const std::string& slug);

struct NewWorkspace {
  std::string orgId;
  std::string name;
  std::string slug;
  std::string ownerId;
  std::optional<std::string> teamSize;
  std::int64_t now = 0;
  // False leaves the organization "pending" without its channels, as a setup
  // that failed half-way would; completePendingWorkspaces finishes it.
  bool completeSetup = true;
};

// The organization (no plan yet), its owner and the "general" and
// "assistant" channels.
void createWorkspace(db::Connection& conn, const NewWorkspace& workspace);

// Finishes the setup of every "pending" organization `userId` belongs to;
// returns how many became ready.
int completePendingWorkspaces(db::Connection& conn, const std::string& userId, std::int64_t now);

struct SignupAnswers {
  std::optional<std::string> teamSize;
  std::optional<std::string> primaryUseCase;
  std::optional<std::string> roleInCompany;
  std::optional<std::string> referralSource;
};
void saveSignupAnswers(db::Connection& conn, const std::string& userId, const SignupAnswers& answers);

// ---- invitations seen from the invitee's side ----

// accepted_at in ms, when the invitation was accepted.
std::optional<std::int64_t> invitationAcceptedAt(db::Connection& conn, const std::string& invitationId);
// The newest pending, unexpired invitation to `email` for the organization.
std::optional<Invitation> newestPendingInvitation(db::Connection& conn, const std::string& orgId,
                                                  const std::string& email, std::int64_t now);
// Pending, unexpired invitations to `email` for organizations that are ready.
std::vector<Invitation> activeInvitationsTo(db::Connection& conn, const std::string& email, std::int64_t now);
// Pending -> accepted, only while still pending: of two racing accepts one wins.
bool markInvitationAccepted(db::Connection& conn, const std::string& invitationId, std::int64_t now);
// Whether re-sending to `email` is allowed now (at most once per `gapMillis`);
// records the send when it is.
bool claimInvitationRecovery(db::Connection& conn, const std::string& email, std::int64_t now,
                             std::int64_t gapMillis);

// ---- sessions and password reset ----

// Tokens issued at or before this second are refused for the account.
std::optional<std::int64_t> sessionsValidAfter(db::Connection& conn, const std::string& userId);
void setSessionsValidAfter(db::Connection& conn, const std::string& userId, std::int64_t seconds);

struct ResetCode {
  std::string codeHash;
  std::int64_t expiresAt = 0;  // ms
  int failedAttempts = 0;
};
// Replaces any earlier code of the account.
void putResetCode(db::Connection& conn, const std::string& userId, const std::string& codeHash,
                  std::int64_t expiresAt);
std::optional<ResetCode> findResetCode(db::Connection& conn, const std::string& userId);
// Counts a wrong try; the code is deleted once `limit` tries failed.
void recordFailedResetAttempt(db::Connection& conn, const std::string& userId, int limit);
// Deletes the code if it is still this one; false when it was gone or replaced.
bool consumeResetCode(db::Connection& conn, const std::string& userId, const std::string& codeHash);

}  // namespace corvane::store
