/*
 * Creates the organization row during sign-up and issues the session that follows it. Both
 * `workspaceNameFree` and `createWorkspaceFor` run `checkedName`, so rule violations and reserved
 * slugs throw a 400 before any slug lookup. A process-wide counter set by
 * `failNextWorkspaceSetups` makes the next creations incomplete. `sessionForWorkspace` then binds
 * no org to the session while `needsRepair` is true.
 */
#include "main_api/workspace_setup.hpp"

#include <atomic>

#include "http/message.hpp"
#include "main_api/signup_rules.hpp"
#include "store/signup.hpp"
#include "util/ids.hpp"

namespace corvane::main_api {

using http::HttpError;

namespace {

// The number of upcoming setups still to be left incomplete, shared by all threads. 0 means none.
std::atomic<int> failuresLeft{0};

// The compare-exchange loop reloads `left` on failure and decrements only while it is positive, so
// concurrent callers take at most one failure each. Example: after `failNextWorkspaceSetups(2)`,
// the first two calls return true and the third returns false.
bool takeSetupFailure() {
  int left = failuresLeft.load();
  while (left > 0) {
    if (failuresLeft.compare_exchange_weak(left, left - 1)) return true;
  }
  return false;
}

OrgNameCheck checkedName(const std::string& rawName) {
  auto check = checkOrganizationName(rawName);
  if (!check.error.empty()) throw HttpError(400, check.error);
  if (isReservedSlug(check.slug)) throw HttpError(400, "That workspace URL is reserved. Choose another name.");
  return check;
}

}  // namespace

// Replaces any remaining count rather than adding to it, and clamps negatives to 0.
void failNextWorkspaceSetups(int count) { failuresLeft.store(count < 0 ? 0 : count); }

// A bad or reserved name throws rather than returning false.
bool workspaceNameFree(db::Connection& conn, const std::string& rawName) {
  return !store::slugTaken(conn, checkedName(rawName).slug);
}

std::optional<CreatedWorkspace> createWorkspaceFor(db::Connection& conn, const std::string& rawName,
                                                  const std::string& ownerId,
                                                  const std::optional<std::string>& teamSize, std::int64_t now) {
  auto check = checkedName(rawName);
  if (store::slugTaken(conn, check.slug)) return std::nullopt;
  // The last field (`completeSetup`) is false whenever a failure was taken, and `needsRepair`
  // below is its inverse.
  store::NewWorkspace w{util::newId(), check.name, check.slug, ownerId, teamSize, now, !takeSetupFailure()};
  store::createWorkspace(conn, w);
  return CreatedWorkspace{w.orgId, w.name, !w.completeSetup};
}

nlohmann::json organizationNameTakenAnswer() {
  return {{"error", "A workspace with this name already exists."}, {"code", "organization_name_taken"}};
}

// A workspace that still needs repair gets a token with no org, so the caller must finish setup
// before acting in it.
std::string sessionForWorkspace(app::Services& s, const std::string& userId, const CreatedWorkspace& workspace) {
  auto org = workspace.needsRepair ? std::nullopt : std::optional(workspace.orgId);
  return s.tokens.sign(s.tokens.claimsFor(userId, org, util::nowSeconds()));
}

}  // namespace corvane::main_api
