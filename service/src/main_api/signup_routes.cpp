// Getting an account or another workspace: the pre-checks of the sign-up
// wizard, sign-up itself (a new workspace or through an invitation), a new
// organization for a signed-in user, and signing in through an invitation.
#include "auth/bearer.hpp"
#include "auth/password.hpp"
#include "http/json_input.hpp"
#include "main_api/account_rules.hpp"
#include "main_api/invitation_links.hpp"
#include "main_api/routes.hpp"
#include "main_api/signup_rules.hpp"
#include "main_api/workspace_setup.hpp"
#include "realtime/publish.hpp"
#include "store/profiles.hpp"
#include "store/signup.hpp"
#include "store/users.hpp"
#include "util/ids.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// Limit for each optional answer and the timezone, compared against byte size.
constexpr std::size_t kAnswerMaxChars = 100;

// A blank address gets "Email is required" rather than the validity message. The normalised form
// returned here is the one used for lookups and storage.
std::string requireSignupEmail(const json& body) {
  auto email = store::normalizeEmail(http::requireString(body, "email"));
  if (email.empty()) throw HttpError(400, "Email is required");
  if (!isSignupEmail(email)) throw HttpError(400, "Please enter a valid email address");
  return email;
}

// Survey answers and the team size are free text from a fixed list in the
// interface; anything empty is left out, anything long refused.
std::optional<std::string> optionalAnswer(const json& body, const char* key) {
  auto value = http::optionalString(body, key);
  // Absent and empty values both become nullopt, so an empty answer is stored as missing.
  if (!value || value->empty()) return std::nullopt;
  if (value->size() > kAnswerMaxChars) throw HttpError(400, std::string(key) + " is too long");
  return value;
}

// An existing account outranks an invitation; only invitations active now count. Every outcome
// answers 200, and the "next" field tells the wizard where to go.
Response emailPreflight(RequestContext& ctx, app::Services& s) {
  auto email = requireSignupEmail(ctx.jsonBody());
  auto conn = s.db.lock();
  if (store::findUserByEmail(*conn, email)) {
    return Response::json(200, {{"next", "account_access"},
                                {"message", "An account already uses this email. Sign in, or re-send any "
                                            "workspace invitations sent to it."}});
  }
  if (!store::activeInvitationsTo(*conn, email, util::nowMillis()).empty()) {
    return Response::json(200, {{"next", "workspace_invitation"},
                                {"message", "A workspace invited this email. Sign in with it or recover the "
                                            "invitation to join that workspace."}});
  }
  return Response::json(200, {{"next", "signup"}, {"message", ""}});
}

// Format errors answer 200 with valid false, before any lock is taken. Otherwise a reserved or
// taken slug yields up to three free suggestions, which may be none.
Response organizationNamePreflight(RequestContext& ctx, app::Services& s) {
  auto check = checkOrganizationName(http::requireString(ctx.jsonBody(), "orgName"));
  json answer = {{"slug", check.slug}, {"suggestions", json::array()}};
  if (!check.error.empty()) {
    answer.update({{"valid", false}, {"available", false}, {"message", check.error}});
    return Response::json(200, answer);
  }
  auto conn = s.db.lock();
  bool reserved = isReservedSlug(check.slug);
  // A reserved slug short-circuits, so the store is queried only for slugs that are not reserved.
  if (!reserved && !store::slugTaken(*conn, check.slug)) {
    answer.update({{"valid", true}, {"available", true}, {"message", "Workspace URL is available"}});
    return Response::json(200, answer);
  }
  for (const auto& name : organizationNameCandidates(check.name)) {
    auto slug = workspaceSlug(name);
    // Each candidate is tested the same way as the requested slug.
    if (isReservedSlug(slug) || store::slugTaken(*conn, slug)) continue;
    answer["suggestions"].push_back({{"name", name}, {"slug", slug}});
    if (answer["suggestions"].size() == 3) break;
  }
  answer.update({{"valid", true},
                 {"available", false},
                 {"message", reserved ? "That workspace URL is reserved." : "That workspace URL is already taken."}});
  return Response::json(200, answer);
}

// orgName is filled only when there is no invitation token.
struct SignupInput {
  std::string email;
  std::string password;
  std::string firstName;
  std::string lastName;
  std::optional<std::string> timezone;
  store::SignupAnswers answers;
  std::optional<std::string> invitationToken;
  std::string orgName;
};

// Fields are checked in order and the first failure throws a 400.
SignupInput readSignup(const json& body) {
  SignupInput in;
  in.email = requireSignupEmail(body);
  in.password = http::requireString(body, "password");
  // The minimum is checked on byte size before the shared new-password rules run.
  if (in.password.size() < kPasswordMinChars) throw HttpError(400, "Password must be at least 6 characters");
  if (auto error = newPasswordError(in.password); !error.empty()) throw HttpError(400, error);
  // Each name is checked raw, but it is stored in the form checkPersonName returns.
  for (auto [key, target] : {std::pair{"firstName", &in.firstName}, std::pair{"lastName", &in.lastName}}) {
    auto raw = http::requireString(body, key);
    if (auto error = signupNameError(raw); !error.empty()) throw HttpError(400, error);
    *target = checkPersonName(raw, "Name").name;
  }
  in.timezone = optionalAnswer(body, "timezone");
  in.answers = {optionalAnswer(body, "teamSize"), optionalAnswer(body, "primaryUseCase"),
                optionalAnswer(body, "roleInCompany"), optionalAnswer(body, "referralSource")};
  in.invitationToken = http::optionalString(body, "invitationToken");
  // An empty token counts as absent, so the request becomes a workspace sign-up and needs orgName.
  if (in.invitationToken && in.invitationToken->empty()) in.invitationToken.reset();
  if (!in.invitationToken) in.orgName = http::requireString(body, "orgName");
  return in;
}

// Both sign-up paths answer 409 with next "login"; only the message differs.
Response existingAccount(bool invitation) {
  return Response::json(409, {{"error", invitation ? "An account already uses this email. Sign in to continue "
                                                     "joining this workspace."
                                                   : "An account already uses this email. Sign in instead."},
                              {"next", "login"}});
}

// Runs inside the caller's transaction: the user row, the survey answers and, if given, the
// timezone commit or roll back together.
store::User insertAccount(db::Connection& conn, const SignupInput& in, const std::string& hash, std::int64_t now) {
  store::User user{util::newId(), in.email, hash, in.firstName, in.lastName, now};
  store::insertUser(conn, user);
  store::saveSignupAnswers(conn, user.id, in.answers);
  if (in.timezone) store::rememberTimezone(conn, user.id, *in.timezone);
  return user;
}

// The invitation and the address are judged twice. The first pass rejects early without spending
// the password hash, and the second runs inside the transaction, since either may change while
// hashing runs unlocked.
Response signupThroughInvitation(app::Services& s, const SignupInput& in) {
  {
    // Checked before the slow hash and again in the transaction below.
    auto conn = s.db.lock();
    auto state = judgeInvitation(*conn, s.invitations, *in.invitationToken, util::nowMillis());
    requireAcceptableBy(state, in.email);
    if (store::findUserByEmail(*conn, in.email)) return existingAccount(true);
  }
  auto hash = auth::hashPassword(in.password);
  store::User user;
  JoinResult joined;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    auto now = util::nowMillis();
    // A concurrent sign-up with the same address may have committed during hashing.
    if (store::findUserByEmail(*conn, in.email)) return existingAccount(true);
    auto state = judgeInvitation(*conn, s.invitations, *in.invitationToken, now);
    requireAcceptableBy(state, in.email);
    user = insertAccount(*conn, in, hash, now);
    joined = joinThroughInvitation(*conn, *state.invitation, user.id, now);
    tx.commit();
  }
  // Sent only after the commit, so listeners never see a membership that rolled back.
  realtime::notifyMembershipChanged(s, joined.orgId, user.id, joined.role);
  std::string orgName;
  {
    auto conn = s.db.lock();
    // The organization name comes from a fresh judgement of the same token after the join.
    orgName = judgeInvitation(*conn, s.invitations, *in.invitationToken, util::nowMillis()).organizationName;
  }
  // The session is bound to the workspace just joined; this path always reports that no repair is
  // needed.
  auto token = s.tokens.sign(s.tokens.claimsFor(user.id, joined.orgId, util::nowSeconds()));
  return Response::json(200, {{"token", token},
                              {"userId", user.id},
                              {"orgId", joined.orgId},
                              {"orgName", orgName},
                              {"needsWorkspaceRepair", false}});
}

// The name and the address are pre-checked before hashing. After hashing, the address is checked
// again inside the transaction, and createWorkspaceFor settles the name there.
Response signupWithWorkspace(app::Services& s, const SignupInput& in) {
  {
    auto conn = s.db.lock();
    if (!workspaceNameFree(*conn, in.orgName)) return Response::json(409, organizationNameTakenAnswer());
    if (store::findUserByEmail(*conn, in.email)) return existingAccount(false);
  }
  auto hash = auth::hashPassword(in.password);
  store::User user;
  std::optional<CreatedWorkspace> workspace;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    auto now = util::nowMillis();
    if (store::findUserByEmail(*conn, in.email)) return existingAccount(false);
    user = insertAccount(*conn, in, hash, now);
    workspace = createWorkspaceFor(*conn, in.orgName, user.id, in.answers.teamSize, now);
    if (!workspace) return Response::json(409, organizationNameTakenAnswer());  // the transaction rolls back
    tx.commit();
  }
  // needsRepair is passed through from createWorkspaceFor, so the client can tell that the
  // workspace set-up still needs finishing.
  return Response::json(200, {{"token", sessionForWorkspace(s, user.id, *workspace)},
                              {"userId", user.id},
                              {"orgId", workspace->orgId},
                              {"orgName", workspace->name},
                              {"needsWorkspaceRepair", workspace->needsRepair}});
}

Response signup(RequestContext& ctx, app::Services& s) {
  auto in = readSignup(ctx.jsonBody());
  // readSignup required orgName only when there was no token.
  return in.invitationToken ? signupThroughInvitation(s, in) : signupWithWorkspace(s, in);
}

// No name pre-check is made here; createWorkspaceFor decides inside the transaction, and a clash
// answers 409.
Response createOrganization(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  const auto& body = ctx.jsonBody();
  auto name = http::requireString(body, "orgName");
  auto teamSize = optionalAnswer(body, "teamSize");
  std::optional<CreatedWorkspace> workspace;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    workspace = createWorkspaceFor(*conn, name, caller.userId, teamSize, util::nowMillis());
    if (!workspace) return Response::json(409, organizationNameTakenAnswer());
    tx.commit();
  }
  // The creator is announced as "owner" after the commit.
  realtime::notifyMembershipChanged(s, workspace->orgId, caller.userId, "owner");
  return Response::json(200, {{"orgId", workspace->orgId},
                              {"orgName", workspace->name},
                              {"token", sessionForWorkspace(s, caller.userId, *workspace)},
                              {"needsWorkspaceRepair", workspace->needsRepair}});
}

Response loginWithInvite(RequestContext& ctx, app::Services& s) {
  const auto& body = ctx.jsonBody();
  auto email = store::normalizeEmail(http::requireString(body, "email"));
  auto password = http::requireString(body, "password");
  auto token = http::requireString(body, "invitationToken");

  std::optional<store::User> user;
  {
    auto conn = s.db.lock();
    user = store::findUserByEmail(*conn, email);
  }
  // Hashing runs outside the database lock: it is deliberately slow.
  if (!user) {
    auth::burnPasswordCheck(password);
    throw HttpError(401, "Invalid credentials");
  }
  if (!auth::verifyPassword(user->passwordHash, password)) throw HttpError(401, "Invalid credentials");

  JoinResult joined;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    // The invitation is judged against the stored address of the account, not the address as
    // typed.
    auto state = judgeInvitation(*conn, s.invitations, token, util::nowMillis());
    requireAcceptableBy(state, user->email);
    joined = joinThroughInvitation(*conn, *state.invitation, user->id, util::nowMillis());
    tx.commit();
  }
  // The change is announced only when joinThroughInvitation sets joined; a session for
  // joined.orgId is issued either way.
  if (joined.joined) realtime::notifyMembershipChanged(s, joined.orgId, user->id, joined.role);
  auto session = s.tokens.sign(s.tokens.claimsFor(user->id, joined.orgId, util::nowSeconds()));
  return Response::json(200, {{"token", session}, {"userId", user->id}, {"orgId", joined.orgId}});
}

}  // namespace

// "/organizations" sits outside "/auth" because it needs a signed-in caller.
void registerSignupRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.post("/auth/email-preflight", [&s](RequestContext& ctx) { return emailPreflight(ctx, s); });
  scope.post("/auth/organization-name-preflight",
             [&s](RequestContext& ctx) { return organizationNamePreflight(ctx, s); });
  scope.post("/auth/signup", [&s](RequestContext& ctx) { return signup(ctx, s); });
  scope.post("/auth/login-with-invite", [&s](RequestContext& ctx) { return loginWithInvite(ctx, s); });
  scope.post("/organizations", [&s](RequestContext& ctx) { return createOrganization(ctx, s); });
}

}  // namespace corvane::main_api
