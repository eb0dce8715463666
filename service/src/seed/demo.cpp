/*
 * Seeds the demo workspaces: accounts, two organizations, their memberships and channels, and then
 * hands the connection to the other demo seeders. Each insert here either uses INSERT OR IGNORE or
 * checks first, so a second run leaves existing rows as they are. Everything after the password
 * hash runs in one transaction. Memberships are inserted before channels because a channel with no
 * listed members takes every member its organization has at that point.
 */
#include "seed/demo.hpp"

#include <spdlog/spdlog.h>

#include <vector>

#include "auth/password.hpp"
#include "seed/demo_message_extras.hpp"
#include "seed/demo_calls.hpp"
#include "seed/demo_messages.hpp"
#include "seed/demo_unread.hpp"
#include "seed/demo_activity.hpp"
#include "seed/demo_assistant.hpp"
#include "seed/demo_billing.hpp"
#include "seed/demo_posts.hpp"
#include "seed/demo_tasks.hpp"
#include "store/users.hpp"
#include "util/ids.hpp"

namespace corvane::seed {

namespace {

using namespace demo_ids;

struct SeedUser {
  const char* id;
  const char* email;
  const char* first;
  const char* last;
};

// Direct conversations carry a null description, which is stored as NULL.
struct SeedChannel {
  const char* id;
  const char* org;
  const char* name;
  const char* description;
  bool isPublic;
  bool isDm;
  const char* createdBy;
  std::vector<const char*> members;  // empty: every member of the organization
};

const std::vector<SeedUser> kUsers{
    {kAda, "ada@demo.test", "Ada", "Lovelace"},
    {kGrace, "grace@demo.test", "Grace", "Hopper"},
    {kLinus, "linus@demo.test", "Linus", "Torvalds"},
    {kMargaret, "margaret@demo.test", "Margaret", "Hamilton"},
    {kNova, "nova@demo.test", "Nova", "Reyes"},
};

struct SeedMember {
  const char* org;
  const char* user;
  const char* role;
};

// Six memberships over two organizations. The fifth account of kUsers is in none of them, so it
// joins no channel either.
const std::vector<SeedMember> kMembers{
    {kDemoCo, kAda, "owner"},        {kDemoCo, kGrace, "admin"},
    {kDemoCo, kLinus, "member"},     {kDemoCo, kMargaret, "member"},
    {kOrbitLabs, kGrace, "owner"},   {kOrbitLabs, kAda, "member"},
};

// Twelve channels: nine in Demo Co and three in Orbit Labs.
const std::vector<SeedChannel> kChannels{
    {kDemoGeneral, kDemoCo, "general", "Company-wide announcements and chat", true, false, kAda, {}},
    {kDemoRandom, kDemoCo, "random", "Anything goes", true, false, kAda, {}},
    {"0d000000-0000-4000-8000-000000000203", kDemoCo, "engineering", "Building the product", true, false, kGrace, {}},
    {kDemoAssistant, kDemoCo, "assistant", "Ask the assistant", false, false, kAda, {kAda}},
    {kDemoLeadership, kDemoCo, "leadership", "Owners and admins only", false, false, kAda, {kAda, kGrace}},
    {kDemoDmAdaGrace, kDemoCo, "DM-ada-grace", nullptr, false, true, kAda, {kAda, kGrace}},
    {kOrbitGeneral, kOrbitLabs, "general", "Orbit Labs at large", true, false, kGrace, {}},
    {kOrbitAssistant, kOrbitLabs, "assistant", "Ask the assistant", false, false, kGrace, {kGrace}},
    {"0d000000-0000-4000-8000-000000000213", kOrbitLabs, "launch", "Countdown to launch day", true, false, kGrace, {}},
    {kDemoHistory, kDemoCo, "history", "Two months of team chatter", true, false, kAda, {}},
    {kDemoDesign, kDemoCo, "design", "Screens, flows and reviews", false, false, kMargaret, {kAda, kMargaret}},
    {kDemoDmGraceLinus, kDemoCo, "DM-grace-linus", nullptr, false, true, kGrace, {kGrace, kLinus}},
};

}  // namespace

void seedDemo(db::Database& db, const std::string& password) {
  // Hash outside the lock and only for accounts that are missing. The demo
  // accounts share one published password, so one (slow) hash serves them all.
  std::vector<store::User> newUsers;
  {
    auto conn = db.lock();
    for (const auto& u : kUsers) {
      // An account counts as new only when neither its id nor its email is taken, so a rerun
      // hashes nothing.
      if (!store::findUserById(*conn, u.id) && !store::findUserByEmail(*conn, u.email)) {
        newUsers.push_back(store::User{u.id, u.email, {}, u.first, u.last, 0});
      }
    }
  }
  if (!newUsers.empty()) {
    // One hash serves all the new accounts, and it is skipped entirely when none is new.
    auto hash = auth::hashPassword(password);
    for (auto& u : newUsers) u.passwordHash = hash;
  }

  auto conn = db.lock();
  db::Transaction tx(*conn);
  // A fixed base time keeps the seed identical from run to run and orders the
  // channels as listed.
  const std::int64_t base = 1704067200000;  // 2024-01-01T00:00:00Z
  for (auto& u : newUsers) {
    u.createdAt = base;
    store::insertUser(*conn, u);
  }
  // Orbit Labs is stamped 1000 ms after Demo Co.
  conn->prepare(
          "INSERT OR IGNORE INTO organizations (id, name, plan, setup_state, created_by, created_at) "
          "VALUES (?, 'Demo Co', 'team', 'ready', ?, ?), (?, 'Orbit Labs', 'team', 'ready', ?, ?)")
      .bindAll(kDemoCo, kAda, base, kOrbitLabs, kGrace, base + 1000)
      .run();
  // t advances 1000 ms for each membership and each channel. Memberships take base+1000 to
  // base+6000, the twelve channels take base+7000 to base+18000, and each channel's members join
  // at their channel's time.
  std::int64_t t = base;
  for (const auto& m : kMembers) {
    conn->prepare(
            "INSERT OR IGNORE INTO org_members (org_id, user_id, role, joined_at) "
            "SELECT ?, id, ?, ? FROM users WHERE id = ?")
        .bindAll(m.org, m.role, t += 1000, m.user)
        .run();
  }
  for (const auto& c : kChannels) {
    conn->prepare(
            "INSERT OR IGNORE INTO channels (id, org_id, name, description, is_public, is_dm, created_by, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(c.id, c.org, c.name,
                 c.description ? std::optional<std::string>(c.description) : std::nullopt,
                 c.isPublic, c.isDm, c.createdBy, t += 1000)
        .run();
    // Copies the organization's members as they stand now, so this relies on the memberships
    // inserted above.
    if (c.members.empty()) {
      conn->prepare(
              "INSERT OR IGNORE INTO channel_members (channel_id, user_id, joined_at) "
              "SELECT ?, user_id, ? FROM org_members WHERE org_id = ?")
          .bindAll(c.id, t, c.org)
          .run();
    } else {
      // Selecting from users means a listed member with no account adds nothing.
      for (const char* user : c.members) {
        conn->prepare(
                "INSERT OR IGNORE INTO channel_members (channel_id, user_id, joined_at) "
                "SELECT ?, id, ? FROM users WHERE id = ?")
            .bindAll(c.id, t, user)
            .run();
      }
    }
  }
  // Messages and the rest are dated from the present, unlike the fixed times above.
  const std::int64_t now = util::nowMillis();
  seedDemoMessages(*conn, now);
  seedDemoCalls(*conn, now);
  seedDemoMessageExtras(*conn, now);
  seedDemoPosts(*conn, now);
  seedDemoActivity(*conn, now);
  seedDemoUnread(*conn, now);
  seedDemoTasks(*conn, now);
  // Billing gets the fixed base and the last stamp t, which is base+18000.
  seedDemoBilling(*conn, base, t);
  seedDemoAssistantData(*conn, now);
  tx.commit();
  spdlog::info("demo data ready ({} new accounts)", newUsers.size());
}

}  // namespace corvane::seed
