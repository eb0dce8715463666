// Invitations as the organization's managers see them: list, send, revoke.
#include <algorithm>
#include <set>

#include "http/json_input.hpp"
#include "main_api/org_admin.hpp"
#include "main_api/org_admin_rules.hpp"
#include "store/invitations.hpp"
#include "store/memberships.hpp"
#include "store/orgs.hpp"
#include "store/users.hpp"
#include "util/ids.hpp"

namespace corvane::main_api::org_admin {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// The managers' list covers the organization the session is bound to.
std::string managedBoundOrg(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto orgId = auth::requireBoundOrg(caller, s);
  auto conn = s.db.lock();
  // A caller without a membership in the bound org is checked with an empty role and gets 403. The
  // database lock taken here is released when this function returns, so callers lock again
  // afterwards.
  requireManager(store::memberRole(*conn, orgId, caller.userId).value_or(""));
  return orgId;
}

Response listInvitations(RequestContext& ctx, app::Services& s) {
  auto orgId = managedBoundOrg(ctx, s);
  auto now = util::nowMillis();
  auto conn = s.db.lock();
  json out = json::array();
  // The same now goes to every entry, so all statuses in one answer are judged at one instant.
  for (const auto& inv : store::invitationsOfOrg(*conn, orgId)) out.push_back(store::invitationJson(inv, now));
  return Response::json(200, {{"invitations", out}});
}

// The count limit applies to the raw array, before normalizing and dropping duplicates. Entries
// that normalize to empty text, or to the same text as an earlier entry, are skipped silently, and
// first-seen order is kept. Any non-string entry rejects the whole request. A list left empty
// after skipping answers 400.
std::vector<std::string> requestedEmails(const json& body) {
  auto it = body.find("emails");
  if (it == body.end() || !it->is_array()) throw HttpError(400, "emails must be a list of addresses");
  if (it->size() > kMaxInvitationsPerRequest) throw HttpError(400, "At most 50 invitations can be sent at once");
  std::vector<std::string> emails;
  std::set<std::string> seen;
  for (const auto& item : *it) {
    if (!item.is_string()) throw HttpError(400, "emails must be a list of addresses");
    auto email = store::normalizeEmail(item.get<std::string>());
    if (email.empty() || !seen.insert(email).second) continue;
    emails.push_back(std::move(email));
  }
  if (emails.empty()) throw HttpError(400, "At least one email is required");
  return emails;
}

// Checks only that the caller belongs to orgId, then creates one invitation per requested address
// and reports each address in either results or failed.
Response sendInvitations(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  const auto& body = ctx.jsonBody();
  auto orgId = http::requireString(body, "orgId");
  auth::requireMembership(s, orgId, caller.userId);
  auto emails = requestedEmails(body);

  json results = json::array();
  json failed = json::array();
  std::vector<InvitationMail> mails;
  {
    auto conn = s.db.lock();
    auto org = store::findOrganization(*conn, orgId);
    if (!org) throw HttpError(404, "Organization not found");
    auto inviter = inviterName(*conn, caller.userId);
    auto now = util::nowMillis();
    // All invitations of the request are created under one transaction. Addresses that are
    // invalid, or that already belong to a member, are reported in failed and do not stop the
    // others.
    db::Transaction tx(*conn);
    for (const auto& email : emails) {
      if (!isValidEmail(email)) {
        failed.push_back({{"email", email}, {"error", "Invalid email address"}});
        continue;
      }
      auto user = store::findUserByEmail(*conn, email);
      if (user && store::findMember(*conn, orgId, user->id)) {
        failed.push_back({{"email", email}, {"error", "Already a member of this workspace"}});
        continue;
      }
      // replacedEarlier means an earlier pending invitation to the same address was replaced. The
      // answer surfaces this as a warning on that entry, so the inviter knows the old link stops
      // working.
      auto created = store::createInvitation(*conn, s.invitations, orgId, email, caller.userId, now);
      results.push_back({{"email", email},
                         {"invitationId", created.invitation.id},
                         {"warning", created.replacedEarlier ? json(kReplacedWarning) : json(nullptr)}});
      // The token is kept only for the mail. Mails are queued and sent after the locked block
      // ends, so nothing is mailed if the commit throws, and the outbox never runs while the
      // database is locked.
      mails.push_back({email, std::move(created.token), org->name, inviter});
    }
    tx.commit();
  }
  for (const auto& mail : mails) mailInvitation(s, mail);
  return Response::json(200, {{"results", results}, {"failed", failed}});
}

Response revokeInvitation(RequestContext& ctx, app::Services& s) {
  auto orgId = managedBoundOrg(ctx, s);
  auto conn = s.db.lock();
  // An invitation of another organization answers 404 like an unknown id, so ids from other
  // workspaces are never confirmed.
  auto inv = store::findInvitation(*conn, ctx.param("invitationId"));
  if (!inv || inv->orgId != orgId) throw HttpError(404, "Invitation not found");
  if (inv->status == "accepted") throw HttpError(409, "This invitation was already accepted");
  // Only a pending invitation changes. Other statuses, such as revoked or replaced, stay as they
  // are and still answer 204, so repeating a revoke gets the same answer.
  if (inv->status == "pending") store::setInvitationStatus(*conn, inv->id, "revoked");
  return Response::empty(204);
}

}  // namespace

void registerInvitationAdminRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/invitations", [&s](RequestContext& ctx) { return listInvitations(ctx, s); });
  scope.post("/invitations/send", [&s](RequestContext& ctx) { return sendInvitations(ctx, s); });
  scope.del("/invitations/{invitationId}", [&s](RequestContext& ctx) { return revokeInvitation(ctx, s); });
}

}  // namespace corvane::main_api::org_admin
