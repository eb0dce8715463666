/*
 * Serves invitation links to their holders: listing a signed-in user's pending invitations,
 * validating a token anonymously or for the caller, accepting one, and re-sending mails for an
 * address. Validation and acceptance both go through judgeInvitation, so they agree on which
 * tokens work. Accept runs the judgment and the join inside one transaction and answers a new
 * session token bound to the joined workspace. Mails and realtime notices go out only after the
 * database block has closed.
 */
#include "auth/bearer.hpp"
#include "http/json_input.hpp"
#include "main_api/invitation_links.hpp"
#include "main_api/org_admin.hpp"
#include "main_api/routes.hpp"
#include "main_api/signup_rules.hpp"
#include "realtime/publish.hpp"
#include "store/invitations.hpp"
#include "store/orgs.hpp"
#include "store/signup.hpp"
#include "store/users.hpp"
#include "util/ids.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

constexpr std::int64_t kMillisPerDay = 24LL * 3600 * 1000;

Response pending(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto conn = s.db.lock();
  auto user = store::findUserById(*conn, caller.userId);
  // A valid session whose user no longer exists is answered like an invalid token.
  if (!user) throw HttpError(401, "Invalid or expired token");
  auto now = util::nowMillis();
  json list = json::array();
  // Invitations to organizations the user already belongs to are not offered.
  for (const auto& inv : store::pendingInvitationsFor(*conn, s.invitations, user->email, user->id, now)) {
    // expiresInDays rounds up. With 36 hours left, (129600000 + 86399999) / 86400000 = 2; with
    // exactly one day left it is 1.
    auto left = inv.expiresAt - now;
    list.push_back({{"token", inv.token},
                    {"organizationName", inv.organizationName},
                    {"inviterName", inv.inviterName},
                    {"expiresInDays", (left + kMillisPerDay - 1) / kMillisPerDay}});
  }
  return Response::json(200, {{"invitations", list}});
}

Response validate(RequestContext& ctx, app::Services& s) {
  auto conn = s.db.lock();
  // Anonymous check: with no caller, alreadyMember rests only on an account registered under the
  // invited address.
  auto state = judgeInvitation(*conn, s.invitations, ctx.param("token"), util::nowMillis());
  return Response::json(200, validationAnswer(*conn, state, std::nullopt));
}

Response validateForCaller(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto conn = s.db.lock();
  auto state = judgeInvitation(*conn, s.invitations, ctx.param("token"), util::nowMillis());
  return Response::json(200, validationAnswer(*conn, state, caller.userId));
}

Response accept(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto token = http::requireString(ctx.jsonBody(), "token");
  JoinResult joined;
  {
    auto conn = s.db.lock();
    auto user = store::findUserById(*conn, caller.userId);
    if (!user) throw HttpError(401, "Invalid or expired token");
    // Judging inside the transaction means the state that requireAcceptableBy checks is the same
    // state that joinThroughInvitation acts on.
    db::Transaction tx(*conn);
    auto state = judgeInvitation(*conn, s.invitations, token, util::nowMillis());
    requireAcceptableBy(state, user->email);
    joined = joinThroughInvitation(*conn, *state.invitation, caller.userId, util::nowMillis());
    tx.commit();
  }
  // Only a new membership is announced. A caller who was already a member still gets a session
  // switched to that workspace.
  if (joined.joined) realtime::notifyMembershipChanged(s, joined.orgId, caller.userId, joined.role);
  auto session = s.tokens.sign(s.tokens.claimsFor(caller.userId, joined.orgId, util::nowSeconds()));
  return Response::json(200, {{"token", session}, {"orgId", joined.orgId}});
}

constexpr std::int64_t kRecoveryGapMillis = 60 * 1000;
constexpr const char* kRecoveryAnswer = "If any active invitations exist for that email, they will be re-sent shortly.";

// Answers the same whatever the address, so it tells nobody who is invited.
Response recover(RequestContext& ctx, app::Services& s) {
  auto email = store::normalizeEmail(http::requireString(ctx.jsonBody(), "email"));
  // Only a malformed address is rejected, and that reveals nothing about invitations.
  if (!isSignupEmail(email)) throw HttpError(400, "Please enter a valid email address");
  std::vector<org_admin::InvitationMail> mails;
  {
    auto conn = s.db.lock();
    auto now = util::nowMillis();
    auto active = store::activeInvitationsTo(*conn, email, now);
    // Recovery is claimed only when there is something to send, and claimInvitationRecovery with
    // the 60 s gap decides whether this request may re-send. A refused claim sends nothing but
    // answers the same text.
    if (!active.empty() && store::claimInvitationRecovery(*conn, email, now, kRecoveryGapMillis)) {
      for (const auto& inv : active) {
        auto token = store::invitationToken(*conn, s.invitations, inv.id);
        auto org = store::findOrganization(*conn, inv.orgId);
        // An invitation whose token or organization cannot be found is skipped rather than failing
        // the request.
        if (!token || !org) continue;
        mails.push_back({email, *token, org->name, inv.invitedBy ? org_admin::inviterName(*conn, *inv.invitedBy) : ""});
      }
    }
  }
  for (const auto& mail : mails) org_admin::mailInvitation(s, mail);
  return Response::json(200, {{"message", kRecoveryAnswer}});
}

}  // namespace

void registerInvitationRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/invitations/pending", [&s](RequestContext& ctx) { return pending(ctx, s); });
  scope.get("/invitations/validate/{token}", [&s](RequestContext& ctx) { return validate(ctx, s); });
  scope.get("/invitations/validate/{token}/current", [&s](RequestContext& ctx) { return validateForCaller(ctx, s); });
  scope.post("/invitations/accept", [&s](RequestContext& ctx) { return accept(ctx, s); });
  scope.post("/invitations/recover", [&s](RequestContext& ctx) { return recover(ctx, s); });
}

}  // namespace corvane::main_api
