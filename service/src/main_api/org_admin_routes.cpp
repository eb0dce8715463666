// The organization itself: its member list and its name. Also the common
// steps of the administration routes.
#include <spdlog/spdlog.h>

#include "http/json_input.hpp"
#include "main_api/org_admin.hpp"
#include "main_api/org_admin_rules.hpp"
#include "main_api/routes.hpp"
#include "realtime/publish.hpp"
#include "store/memberships.hpp"
#include "store/org_settings.hpp"
#include "store/orgs.hpp"
#include "store/users.hpp"
#include "util/ids.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace org_admin {

// Owner and admin are the only roles that count as managers.
bool isManagerRole(const std::string& role) { return role == "owner" || role == "admin"; }

Actor memberOfPathOrg(RequestContext& ctx, app::Services& s) {
  // The role returned is the caller's role in {orgId}, as reported by requireMembership.
  auto caller = auth::authenticate(ctx.request(), s);
  const auto& orgId = ctx.param("orgId");
  auto role = auth::requireMembership(s, orgId, caller.userId);
  return Actor{std::move(caller), orgId, std::move(role)};
}

void requireManager(const std::string& role) {
  if (!isManagerRole(role)) throw HttpError(403, "Only workspace owners and admins can do this");
}

void requireOwner(const std::string& role) {
  if (role != "owner") throw HttpError(403, "Only workspace owners can do this");
}

// Builds "first last", dropping the space when the last name is empty. An account with no first or
// last name is named by its email. An unknown user gives empty text, which mailInvitation turns
// into "A teammate".
std::string inviterName(db::Connection& conn, const std::string& userId) {
  auto user = store::findUserById(conn, userId);
  if (!user) return {};
  auto name = user->firstName + (user->lastName.empty() ? "" : " " + user->lastName);
  return name.empty() ? user->email : name;
}

std::string invitationLink(const app::Services& s, const std::string& token) {
  auto base = s.publicUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/?inviteToken=" + token;
}

void mailInvitation(app::Services& s, const InvitationMail& mail) {
  auto inviter = mail.inviterName.empty() ? std::string("A teammate") : mail.inviterName;
  auto subject = inviter + " invited you to " + mail.organizationName + " on Corvane";
  auto body = inviter + " invited you to join the " + mail.organizationName +
              " workspace on Corvane.\n\nAccept the invitation:\n" + invitationLink(s, mail.token) +
              "\n\nThe link works for 7 days. If you did not expect this invitation, ignore this mail.\n";
  // Only std::exception is caught. The invitation is already stored, so a failed send is logged
  // and the route still answers success.
  try {
    s.outbox.send(mail.email, subject, body);
  } catch (const std::exception& e) {
    spdlog::error("invitation mail to {} failed: {}", mail.email, e.what());
  }
}

}  // namespace org_admin

namespace {

json memberJson(const store::Member& m) {
  // joined_at is stored in milliseconds and answered as ISO text.
  return {{"id", m.userId},       {"email", m.email}, {"first_name", m.firstName},
          {"last_name", m.lastName}, {"role", m.role},  {"joined_at", util::isoFromMillis(m.joinedAt)}};
}

Response memberships(RequestContext& ctx, app::Services& s) {
  auto actor = org_admin::memberOfPathOrg(ctx, s);
  auto conn = s.db.lock();
  json list = json::array();
  for (const auto& m : store::membersOf(*conn, actor.orgId)) list.push_back(memberJson(m));
  return Response::json(200, {{"members", list}});
}

Response rename(RequestContext& ctx, app::Services& s) {
  auto actor = org_admin::memberOfPathOrg(ctx, s);
  org_admin::requireManager(actor.role);
  auto check = checkWorkspaceName(http::requireString(ctx.jsonBody(), "name"));
  if (!check.error.empty()) throw HttpError(400, check.error);
  std::optional<store::Organization> org;
  std::vector<store::Member> members;
  {
    auto conn = s.db.lock();
    // The rename, the reread and the member list are all taken under one lock, so the notices and
    // the answer reflect this rename. No transaction is opened because only the rename writes.
    store::renameOrganization(*conn, actor.orgId, check.name);
    org = store::findOrganization(*conn, actor.orgId);
    members = store::membersOf(*conn, actor.orgId);
  }
  // Checked after the lock is released, so the 404 is raised without holding the database.
  if (!org) throw HttpError(404, "Organization not found");
  // Open frames reload their organization list on this and show the new name.
  for (const auto& m : members) realtime::notifyMembershipChanged(s, actor.orgId, m.userId, m.role);
  return Response::json(200, {{"org", store::organizationJson(*org)}});
}

}  // namespace

// Registers the organization's own routes first, then the membership, invitation and
// access-request groups on the same scope.
void registerOrgAdministrationRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/orgs/{orgId}/memberships", [&s](RequestContext& ctx) { return memberships(ctx, s); });
  scope.patch("/orgs/{orgId}", [&s](RequestContext& ctx) { return rename(ctx, s); });
  org_admin::registerMembershipRoutes(scope, s);
  org_admin::registerInvitationAdminRoutes(scope, s);
  org_admin::registerAccessRequestRoutes(scope, s);
}

}  // namespace corvane::main_api
