// Roles, removals, ownership transfer and leaving. Notices to sockets go out
// after the transaction commits and outside the database lock.
#include "http/json_input.hpp"
#include "main_api/org_admin.hpp"
#include "realtime/publish.hpp"
#include "store/memberships.hpp"
#include "util/ids.hpp"

namespace corvane::main_api::org_admin {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

constexpr const char* kLastOwner = "You are the last owner of this workspace. Transfer ownership before you can leave.";

// Looks the member up only within the actor's organization, so a member of another workspace
// answers 404.
store::Member requireTarget(db::Connection& conn, const Actor& actor, const std::string& memberId) {
  auto member = store::findMember(conn, actor.orgId, memberId);
  if (!member) throw HttpError(404, "Member not found");
  return *member;
}

Response changeRole(RequestContext& ctx, app::Services& s) {
  auto actor = memberOfPathOrg(ctx, s);
  requireOwner(actor.role);
  auto role = http::requireString(ctx.jsonBody(), "role");
  if (role != "admin" && role != "member") throw HttpError(400, "Role must be admin or member");
  const auto& memberId = ctx.param("memberId");
  // Checked before the database is touched. Only owners reach this point, and owner targets are
  // refused below, so this route never creates or removes an owner.
  if (memberId == actor.caller.userId) throw HttpError(403, "You cannot change your own role");
  {
    auto conn = s.db.lock();
    auto target = requireTarget(*conn, actor, memberId);
    if (target.role == "owner") throw HttpError(403, "A workspace owner's role cannot be changed");
    // A single write, so no transaction is opened.
    store::setMemberRole(*conn, actor.orgId, memberId, role);
  }
  // The notice goes out after the lock block closes, so sockets are never notified while the
  // database is held.
  realtime::notifyMembershipChanged(s, actor.orgId, memberId, role);
  return Response::json(200, {{"id", memberId}, {"role", role}});
}

Response removeMember(RequestContext& ctx, app::Services& s) {
  auto actor = memberOfPathOrg(ctx, s);
  requireManager(actor.role);
  const auto& memberId = ctx.param("memberId");
  if (memberId == actor.caller.userId) throw HttpError(403, "You cannot remove yourself; leave the workspace instead");
  {
    auto conn = s.db.lock();
    auto target = requireTarget(*conn, actor, memberId);
    if (target.role == "owner") throw HttpError(403, "Workspace owners cannot be removed");
    // Admins may remove plain members only. An owner may remove admins and members, and no one may
    // remove an owner through this route.
    if (actor.role == "admin" && target.role != "member") throw HttpError(403, "Admins can only remove members");
    db::Transaction tx(*conn);
    store::removeMember(*conn, actor.orgId, memberId);
    tx.commit();
  }
  realtime::notifyWorkspaceAccessRevoked(s, actor.orgId, memberId);
  return Response::empty(204);
}

Response transferOwnership(RequestContext& ctx, app::Services& s) {
  auto actor = memberOfPathOrg(ctx, s);
  requireOwner(actor.role);
  auto memberId = http::requireString(ctx.jsonBody(), "memberId");
  if (memberId == actor.caller.userId) throw HttpError(400, "You already own this workspace");
  {
    auto conn = s.db.lock();
    // Only the target's existence is checked here. A member with any role is promoted to owner.
    requireTarget(*conn, actor, memberId);
    // Both role changes commit together, so the promotion is never stored without the caller's
    // demotion.
    db::Transaction tx(*conn);
    store::setMemberRole(*conn, actor.orgId, memberId, "owner");
    store::setMemberRole(*conn, actor.orgId, actor.caller.userId, "admin");
    tx.commit();
  }
  realtime::notifyMembershipChanged(s, actor.orgId, memberId, "owner");
  realtime::notifyMembershipChanged(s, actor.orgId, actor.caller.userId, "admin");
  return Response::json(200, {{"ownerId", memberId}});
}

Response leave(RequestContext& ctx, app::Services& s) {
  auto actor = memberOfPathOrg(ctx, s);
  const auto& userId = actor.caller.userId;
  std::optional<std::string> next;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    // Counted inside the transaction so two owners leaving at once cannot
    // both pass the check.
    auto me = store::findMember(*conn, actor.orgId, userId);
    if (!me) throw HttpError(403, "You are not a member of this organization");
    // Non-owners may always leave. An owner may leave only while another owner remains: with two
    // owners the count is 2, and the first to leave passes.
    if (me->role == "owner" && store::ownerCount(*conn, actor.orgId) <= 1) throw HttpError(409, kLastOwner);
    store::removeMember(*conn, actor.orgId, userId);
    tx.commit();
    // Leaving another workspace than the session's keeps the session's one.
    auto current = actor.caller.orgId;
    if (current && *current != actor.orgId && store::findMember(*conn, *current, userId)) {
      next = current;
    } else {
      next = store::firstReadyOrgOf(*conn, userId, actor.orgId);
    }
  }
  realtime::notifyWorkspaceAccessRevoked(s, actor.orgId, userId);
  // With no organization left, the token is signed without one and orgId answers null.
  auto token = s.tokens.sign(s.tokens.claimsFor(userId, next, util::nowSeconds()));
  return Response::json(200, {{"token", token}, {"orgId", next ? json(*next) : json(nullptr)}});
}

}  // namespace

void registerMembershipRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.patch("/orgs/{orgId}/memberships/{memberId}/role", [&s](RequestContext& ctx) { return changeRole(ctx, s); });
  scope.del("/orgs/{orgId}/memberships/{memberId}", [&s](RequestContext& ctx) { return removeMember(ctx, s); });
  scope.post("/orgs/{orgId}/transfer-ownership", [&s](RequestContext& ctx) { return transferOwnership(ctx, s); });
  scope.post("/orgs/{orgId}/leave", [&s](RequestContext& ctx) { return leave(ctx, s); });
}

}  // namespace corvane::main_api::org_admin
