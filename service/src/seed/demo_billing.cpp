/*
 * Writes the demo billing history and a third organization, all with INSERT OR IGNORE so a rerun
 * leaves existing rows alone. Two succeeded checkout sessions for kDemoCo and kOrbitLabs are dated
 * from base. Lumen Works, its members, its general channel and kMargaret's assistant channel get
 * times that step one second at a time from joinedAt.
 */
#include "seed/demo_billing.hpp"

#include "seed/demo.hpp"

namespace corvane::seed {

using namespace demo_ids;

void seedDemoBilling(db::Connection& conn, std::int64_t base, std::int64_t joinedAt) {
  // The checkouts that paid for the demo workspaces' plans, so the portal
  // has a history to show.
  struct Paid {
    const char* id;
    const char* org;
  };
  for (const auto& p : {Paid{"0d000000-0000-4000-b000-000000000001", kDemoCo},
                        Paid{"0d000000-0000-4000-b000-000000000002", kOrbitLabs}}) {
    // Each session is created at base, completes one minute later and expires thirty minutes after
    // creation.
    conn.prepare(
            "INSERT OR IGNORE INTO checkout_sessions (id, org_id, plan_id, amount, currency, return_url, status, "
            "created_at, expires_at, completed_at, payer_outcome) "
            "VALUES (?, ?, 'team', 1200, 'USD', 'corvane://app/payment-verification', 'succeeded', ?, ?, ?, "
            "'succeeded')")
        .bindAll(p.id, p.org, base, base + 30 * 60 * 1000, base + 60 * 1000)
        .run();
  }

  conn.prepare(
          "INSERT OR IGNORE INTO organizations (id, name, plan, setup_state, created_by, created_at) "
          "VALUES (?, 'Lumen Works', NULL, 'ready', ?, ?)")
      .bindAll(kLumenWorks, kMargaret, base + 2000)
      .run();
  struct Member {
    const char* user;
    const char* role;
  };
  std::int64_t t = joinedAt;
  for (const auto& m : {Member{kMargaret, "owner"}, Member{kLinus, "member"}}) {
    // INSERT … SELECT from users adds nothing if the user row does not exist. t += 1000 gives
    // kMargaret joinedAt + 1000 and kLinus joinedAt + 2000.
    conn.prepare(
            "INSERT OR IGNORE INTO org_members (org_id, user_id, role, joined_at) "
            "SELECT ?, id, ?, ? FROM users WHERE id = ?")
        .bindAll(kLumenWorks, m.role, t += 1000, m.user)
        .run();
  }
  conn.prepare(
          "INSERT OR IGNORE INTO channels (id, org_id, name, description, is_public, is_dm, created_by, created_at) "
          "VALUES (?, ?, 'general', 'Lumen Works at large', 1, 0, ?, ?)")
      .bindAll(kLumenGeneral, kLumenWorks, kMargaret, t += 1000)
      .run();
  // Joins every current member of kLumenWorks at the general channel's own time, joinedAt + 3000.
  conn.prepare(
          "INSERT OR IGNORE INTO channel_members (channel_id, user_id, joined_at) "
          "SELECT ?, user_id, ? FROM org_members WHERE org_id = ?")
      .bindAll(kLumenGeneral, t, kLumenWorks)
      .run();
  // Margaret's own assistant conversation (the others get theirs on first use).
  conn.prepare(
          "INSERT OR IGNORE INTO channels (id, org_id, name, description, is_public, is_dm, created_by, created_at, "
          "assistant_for) VALUES (?1, ?2, 'assistant', 'Ask the assistant', 0, 0, ?3, ?4, ?3)")
      .bindAll(kLumenAssistant, kLumenWorks, kMargaret, t += 1000)
      .run();
  // The assistant channel above uses ?3 for both created_by and assistant_for. kMargaret is its
  // only member added here, joining at joinedAt + 4000.
  conn.prepare("INSERT OR IGNORE INTO channel_members (channel_id, user_id, joined_at) VALUES (?, ?, ?)")
      .bindAll(kLumenAssistant, kMargaret, t)
      .run();
}

}  // namespace corvane::seed
