/*
 * Adds pending invitations and workspace access requests for the demo workspaces inside one
 * transaction, skipping any row whose fixed id is already present. insertInvitation stores only
 * the token's hash and its sealed form. The raw token of a newly created newhire invitation is
 * kept in newhireToken so its mail can go out after the commit. seedDemoInvitations runs last.
 */
#include "seed/demo_admin.hpp"

#include "app/services.hpp"
#include "main_api/org_admin.hpp"
#include "seed/demo.hpp"
#include "seed/demo_invitations.hpp"
#include "store/invitations.hpp"
#include "util/ids.hpp"
#include "seed/demo_time.hpp"

namespace corvane::seed {

namespace {

using namespace demo_ids;

void insertInvitation(db::Connection& conn, const store::InvitationSealer& sealer, const char* id,
                      const std::string& token, const char* email, std::int64_t createdAt) {
  // Every invitation is for kDemoCo with role 'member', invited by kAda and pending, and expires
  // kInvitationLifetimeMillis after createdAt.
  conn.prepare(
          "INSERT INTO invitations (id, token_hash, token_sealed, org_id, email, role, invited_by, created_at, "
          "expires_at, status) VALUES (?, ?, ?, ?, ?, 'member', ?, ?, ?, 'pending')")
      .bindAll(id, store::hashInvitationToken(token), sealer.seal(token), kDemoCo, email, kAda, createdAt,
               createdAt + store::kInvitationLifetimeMillis)
      .run();
}

}  // namespace

void seedDemoAdministration(app::Services& s) {
  const auto now = util::nowMillis();
  std::optional<std::string> newhireToken;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    if (!hasRow(*conn, "invitations", kNewhireInvitation)) {
      newhireToken = util::randomToken(32);
      insertInvitation(*conn, s.invitations, kNewhireInvitation, *newhireToken, "newhire@demo.test", now - kHourMs);
    }
    // Dated ten days back; its token is not kept, so no mail is sent for it.
    if (!hasRow(*conn, "invitations", kExpiredInvitation)) {
      insertInvitation(*conn, s.invitations, kExpiredInvitation, util::randomToken(32), "contractor@demo.test",
                       now - 10 * 24 * kHourMs);
    }
    struct Request {
      const char* id;
      const char* org;
      const char* email;
      std::int64_t at;
    };
    for (const auto& r : {Request{kHedyRequest, kDemoCo, "hedy@example.com", now - 5 * kHourMs},
                          Request{kAlanRequest, kDemoCo, "alan@example.com", now - 26 * kHourMs},
                          Request{kMargaretOrbitRequest, kOrbitLabs, "margaret@demo.test", now - 2 * kHourMs}}) {
      // Each request is skipped on its own, and created_at, updated_at and notified_at all take
      // the same time.
      if (hasRow(*conn, "workspace_access_requests", r.id)) continue;
      conn->prepare(
              "INSERT INTO workspace_access_requests (id, org_id, requester_email, status, created_at, updated_at, "
              "notified_at) VALUES (?, ?, ?, 'pending', ?, ?, ?)")
          .bindAll(r.id, r.org, r.email, r.at, r.at, r.at)
          .run();
    }
    tx.commit();
  }
  // Mail goes out only for an invitation created in this run, once the lock scope has ended and
  // the rows are committed.
  if (newhireToken) {
    main_api::org_admin::mailInvitation(s, {"newhire@demo.test", *newhireToken, "Demo Co", "Ada Lovelace"});
  }
  seedDemoInvitations(s);
}

}  // namespace corvane::seed
