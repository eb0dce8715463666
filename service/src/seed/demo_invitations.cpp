/*
 * Seeds three pending member invitations and a Nebula Studio workspace whose setup failed, in one
 * transaction that is committed at the end. Each invitation gets a fresh random token, but only
 * its hash and its sealed form are stored. Its times run back from now by the entry's age, so the
 * three are created an hour apart.
 */
#include "seed/demo_invitations.hpp"

#include "app/services.hpp"
#include "seed/demo.hpp"
#include "store/invitations.hpp"
#include "util/ids.hpp"
#include "seed/demo_time.hpp"

namespace corvane::seed {

namespace {

using namespace demo_ids;

struct SeedInvitation {
  const char* id;
  const char* org;
  const char* email;
  const char* invitedBy;
  std::int64_t age;
};

}  // namespace

void seedDemoInvitations(app::Services& s) {
  const auto now = util::nowMillis();
  auto conn = s.db.lock();
  db::Transaction tx(*conn);
  for (const auto& inv : {SeedInvitation{kLinusOrbitInvitation, kOrbitLabs, "linus@demo.test", kGrace, 3 * kHourMs},
                          SeedInvitation{kNovaDemoInvitation, kDemoCo, "nova@demo.test", kAda, 2 * kHourMs},
                          SeedInvitation{kNovaOrbitInvitation, kOrbitLabs, "nova@demo.test", kGrace, kHourMs}}) {
    // Skipping existing ids means a rerun keeps the token already stored for that invitation.
    if (hasRow(*conn, "invitations", inv.id)) continue;
    auto token = util::randomToken(32);
    conn->prepare(
            "INSERT INTO invitations (id, token_hash, token_sealed, org_id, email, role, invited_by, created_at, "
            "expires_at, status) VALUES (?, ?, ?, ?, ?, 'member', ?, ?, ?, 'pending')")
        .bindAll(inv.id, store::hashInvitationToken(token), s.invitations.seal(token), inv.org, inv.email,
                 inv.invitedBy, now - inv.age, now - inv.age + store::kInvitationLifetimeMillis)
        .run();
  }
  // The organization and its owner membership are inserted together, and only when the
  // organization row is missing; plan stays NULL.
  if (!hasRow(*conn, "organizations", kNebulaStudio)) {
    conn->prepare(
            "INSERT INTO organizations (id, name, plan, setup_state, created_by, created_at, slug) "
            "VALUES (?, 'Nebula Studio', NULL, 'failed', ?, ?, 'nebula-studio')")
        .bindAll(kNebulaStudio, kMargaret, now - 24 * kHourMs)
        .run();
    conn->prepare("INSERT INTO org_members (org_id, user_id, role, joined_at) VALUES (?, ?, 'owner', ?)")
        .bindAll(kNebulaStudio, kMargaret, now - 24 * kHourMs)
        .run();
  }
  tx.commit();
}

}  // namespace corvane::seed
