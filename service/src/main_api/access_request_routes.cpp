// People outside a workspace ask to join it; its managers approve (which
// sends an invitation) or deny.
#include <spdlog/spdlog.h>

#include "http/json_input.hpp"
#include "main_api/org_admin.hpp"
#include "main_api/org_admin_rules.hpp"
#include "store/access_requests.hpp"
#include "store/invitations.hpp"
#include "store/memberships.hpp"
#include "store/org_settings.hpp"
#include "store/orgs.hpp"
#include "store/users.hpp"
#include "util/ids.hpp"

namespace corvane::main_api::org_admin {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// One hour. It is passed to recordAccessRequest, whose notifyManagers result decides whether
// managers are mailed.
constexpr std::int64_t kNotifyIntervalMillis = 3600LL * 1000;
// One answer whatever happened, so the form tells nobody which workspaces exist.
constexpr const char* kRequestReceived =
    "If that workspace exists, its admins have been asked to invite you. You will get an e-mail when they do.";

// Gathered inside the transaction and used after it, so mails go out only after the commit and
// after the connection lock is released.
struct ManagerNotice {
  std::string requester;
  std::string organizationName;
  std::vector<std::string> managers;
};

// Returns the same message whether no workspace matched, some did, or the person is already a
// member. Only malformed input gets a 400 answer.
Response request(RequestContext& ctx, app::Services& s) {
  const auto& body = ctx.jsonBody();
  auto email = store::normalizeEmail(http::requireString(body, "email"));
  auto identifier = http::requireString(body, "workspaceIdentifier");
  if (!isValidEmail(email)) throw HttpError(400, "Please enter a valid email address");
  // Limits the length before the identifier is used in the lookup.
  if (identifier.size() > 512) throw HttpError(400, "workspaceIdentifier is too long");

  std::vector<ManagerNotice> notices;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    // Organizations created since start-up get their slug here at the latest.
    store::backfillSlugs(*conn);
    auto user = store::findUserByEmail(*conn, email);
    auto now = util::nowMillis();
    // One identifier may match several organizations, and each one gets its own request record.
    for (const auto& org : store::findOrganizationsByIdentifier(*conn, identifier)) {
      // Members are skipped without comment, which keeps the answer the same.
      if (user && store::findMember(*conn, org.id, user->id)) continue;
      auto recorded = store::recordAccessRequest(*conn, org.id, email, now, kNotifyIntervalMillis);
      if (recorded.notifyManagers) notices.push_back({email, org.name, store::managersOf(*conn, org.id)});
    }
    tx.commit();
  }
  // Mail failures are logged for each manager and do not fail the request, because the records are
  // already committed.
  for (const auto& notice : notices) {
    for (const auto& manager : notice.managers) {
      try {
        s.outbox.send(manager, notice.requester + " asked to join " + notice.organizationName,
                      notice.requester + " asked for access to the " + notice.organizationName +
                          " workspace on Corvane.\n\nReview the request under Organization settings, Members.\n");
      } catch (const std::exception& e) {
        spdlog::error("access request mail to {} failed: {}", manager, e.what());
      }
    }
  }
  return Response::json(200, {{"message", kRequestReceived}});
}

// Times are stored in milliseconds and sent as whole seconds: 1500 becomes 1.
json requestJson(const store::AccessRequest& r) {
  return {{"id", r.id},
          {"requester_email", r.requesterEmail},
          {"status", r.status},
          {"created_at", r.createdAt / 1000},
          {"updated_at", r.updatedAt / 1000}};
}

// Only managers of the organization in the path may list requests. Only requests still pending are
// returned.
Response listAccessRequests(RequestContext& ctx, app::Services& s) {
  auto actor = memberOfPathOrg(ctx, s);
  requireManager(actor.role);
  auto conn = s.db.lock();
  json out = json::array();
  for (const auto& r : store::pendingAccessRequests(*conn, actor.orgId)) out.push_back(requestJson(r));
  return Response::json(200, {{"requests", out}});
}

// Answers 404 for an id that is not in the actor's organization, and 409 for a request already
// approved or denied.
store::AccessRequest pendingRequest(db::Connection& conn, const Actor& actor, const std::string& id) {
  auto found = store::findAccessRequest(conn, actor.orgId, id);
  if (!found) throw HttpError(404, "Access request not found");
  if (found->status != "pending") throw HttpError(409, "This access request was already reviewed");
  return *found;
}

// Marks the request approved, then either reports that the requester is already a member or
// creates an invitation, all in one transaction.
Response approve(RequestContext& ctx, app::Services& s) {
  auto actor = memberOfPathOrg(ctx, s);
  requireManager(actor.role);
  // Filled inside the lock and sent only after the transaction commits.
  std::optional<InvitationMail> mail;
  json answer;
  {
    auto conn = s.db.lock();
    auto found = pendingRequest(*conn, actor, ctx.param("requestId"));
    auto now = util::nowMillis();
    db::Transaction tx(*conn);
    store::reviewAccessRequest(*conn, found.id, "approved", actor.caller.userId, now);
    auto user = store::findUserByEmail(*conn, found.requesterEmail);
    // The requester may have joined since asking. In that case no invitation is made, but the
    // request is still marked approved.
    if (user && store::findMember(*conn, actor.orgId, user->id)) {
      answer = {{"message", found.requesterEmail + " is already a member of this workspace."},
                {"warning", nullptr}};
    } else {
      // A missing organization gives an empty name in the mail rather than an error.
      auto org = store::findOrganization(*conn, actor.orgId);
      auto created = store::createInvitation(*conn, s.invitations, actor.orgId, found.requesterEmail,
                                             actor.caller.userId, now);
      answer = {{"message", "Invitation sent to " + found.requesterEmail + "."},
                {"warning", created.replacedEarlier ? json(kReplacedWarning) : json(nullptr)},
                {"invitationId", created.invitation.id}};
      mail = InvitationMail{found.requesterEmail, std::move(created.token), org ? org->name : std::string(),
                            inviterName(*conn, actor.caller.userId)};
    }
    tx.commit();
  }
  if (mail) mailInvitation(s, *mail);
  return Response::json(200, answer);
}

Response deny(RequestContext& ctx, app::Services& s) {
  auto actor = memberOfPathOrg(ctx, s);
  requireManager(actor.role);
  // Deny runs without an explicit transaction and sends no mail to the requester.
  auto conn = s.db.lock();
  auto found = pendingRequest(*conn, actor, ctx.param("requestId"));
  store::reviewAccessRequest(*conn, found.id, "denied", actor.caller.userId, util::nowMillis());
  return Response::json(200,
                        {{"message", "Access request from " + found.requesterEmail + " was denied."}, {"warning", nullptr}});
}

}  // namespace

void registerAccessRequestRoutes(http::Router::Scope& scope, app::Services& s) {
  // This route has no organization in its path, since people asking are not members. The other
  // routes check membership and the manager role inside their handlers.
  scope.post("/workspace-access/request", [&s](RequestContext& ctx) { return request(ctx, s); });
  scope.get("/orgs/{orgId}/workspace-access-requests", [&s](RequestContext& ctx) { return listAccessRequests(ctx, s); });
  scope.post("/orgs/{orgId}/workspace-access-requests/{requestId}/approve",
             [&s](RequestContext& ctx) { return approve(ctx, s); });
  scope.post("/orgs/{orgId}/workspace-access-requests/{requestId}/deny",
             [&s](RequestContext& ctx) { return deny(ctx, s); });
}

}  // namespace corvane::main_api::org_admin
