// Tokens over time: revocation, leaving an organization, deleted accounts.
#include <gtest/gtest.h>

#include "seed/demo.hpp"
#include "store/invitations.hpp"
#include "support.hpp"
#include "util/ids.hpp"

namespace corvane::testing {
namespace {

namespace ids = seed::demo_ids;

// Two logins give Grace two separate tokens. The bus subscription counts session-invalidated
// events on her user topic to show that logout sends exactly one.
TEST(Session, LogoutRevokesOnlyThatToken) {
  TestServer server;
  auto first = server.login("grace@demo.test");
  auto second = server.login("grace@demo.test");
  int events = 0;
  server.services().bus.subscribe(events::userTopic(ids::kGrace),
                                  [&](const std::string&, const nlohmann::json& e) {
                                    if (e["type"] == "session-invalidated") ++events;
                                  });
  EXPECT_EQ(server.call("POST", "/main/auth/logout", std::nullopt, first).status, 204);
  EXPECT_EQ(events, 1);
  // After logout the token is refused everywhere, including by a second logout, while the other
  // token keeps working.
  auto after = server.call("GET", "/main/auth/me", std::nullopt, first);
  EXPECT_EQ(after.status, 401);
  EXPECT_EQ(after.json()["error"], "Invalid or expired token");
  EXPECT_EQ(server.call("POST", "/main/auth/logout", std::nullopt, first).status, 401);
  EXPECT_EQ(server.call("GET", "/main/auth/me", std::nullopt, second).status, 200);
}

// tokenFor gives a token bound to Orbit Labs. Ada's membership row is then removed straight from
// the database with no API call, so every organization-scoped route must answer 403 while the
// account-level /main/auth/me still answers 200.
TEST(Session, TokenBoundToALeftOrganizationIsRefused) {
  TestServer server;
  auto token = server.tokenFor("ada@demo.test", ids::kOrbitLabs);
  ASSERT_EQ(server.call("GET", "/chat/channels", std::nullopt, token).status, 200);
  {
    auto conn = server.services().db.lock();
    conn->prepare("DELETE FROM org_members WHERE org_id = ? AND user_id = ?")
        .bindAll(ids::kOrbitLabs, ids::kAda)
        .run();
  }
  for (const char* path : {"/main/billing/access", "/chat/channels"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(server.call("GET", path, std::nullopt, token).status, 403);
  }
  EXPECT_EQ(server.call("GET", std::string("/main/orgs/") + ids::kOrbitLabs, std::nullopt, token).status, 403);
  // The account itself is still fine.
  EXPECT_EQ(server.call("GET", "/main/auth/me", std::nullopt, token).status, 200);
}

// The user row is deleted directly while the token itself is left untouched; the token must still
// fail with 401.
TEST(Session, DeletedAccountLosesItsTokens) {
  TestServer server;
  auto token = server.login("margaret@demo.test");
  {
    auto conn = server.services().db.lock();
    conn->prepare("DELETE FROM users WHERE id = ?").bindAll(ids::kMargaret).run();
  }
  EXPECT_EQ(server.call("GET", "/main/auth/me", std::nullopt, token).status, 401);
}

// Demo Co loses its plan, and Linus gains an owned organization whose setup failed. Billing access
// then asks for a plan, and the failed organization is listed only among those needing repair,
// with id, name and role, and not in orgs.
TEST(Session, PlanlessAndUnfinishedOrganizations) {
  TestServer server;
  auto token = server.login("linus@demo.test");
  {
    auto conn = server.services().db.lock();
    conn->prepare("UPDATE organizations SET plan = NULL WHERE id = ?").bindAll(ids::kDemoCo).run();
    conn->prepare("INSERT INTO organizations (id, name, plan, setup_state, created_at) VALUES ('o-new', 'Half Built', 'team', 'failed', 1)").run();
    conn->prepare("INSERT INTO org_members (org_id, user_id, role, joined_at) VALUES ('o-new', ?, 'owner', 1)")
        .bindAll(ids::kLinus)
        .run();
  }
  auto access = server.call("GET", "/main/billing/access", std::nullopt, token).json();
  EXPECT_EQ(access["allowed"], false);
  EXPECT_EQ(access["requiresPlanSelection"], true);
  EXPECT_EQ(access["reason"], "plan_required");

  auto orgs = server.call("GET", "/main/user/orgs", std::nullopt, token).json();
  // Demo Co and the demo's plan-less Lumen Works.
  ASSERT_EQ(orgs["orgs"].size(), 2u);
  ASSERT_EQ(orgs["repairNeededOrganizations"].size(), 1u);
  EXPECT_EQ(orgs["repairNeededOrganizations"][0],
            nlohmann::json({{"id", "o-new"}, {"name", "Half Built"}, {"role", "owner"}}));
}

// Of the four invitations only the open one for Linus's address qualifies; the accepted, the
// expired and the other-address rows are left out.
TEST(Session, PendingInvitationsForTheCallersEmail) {
  TestServer server;
  auto token = server.login("linus@demo.test");
  {
    auto conn = server.services().db.lock();
    auto now = util::nowMillis();
    auto day = std::int64_t{24 * 3600 * 1000};
    auto add = [&](const char* tok, const char* email, std::int64_t expires, bool accepted) {
      // Tokens are kept as a hash plus a sealed copy, never in clear.
      conn->prepare("INSERT INTO invitations (id, token_hash, token_sealed, org_id, email, invited_by, created_at, expires_at, accepted_at, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
          .bindAll(util::newId(), store::hashInvitationToken(tok), server.services().invitations.seal(tok),
                   ids::kOrbitLabs, email, ids::kGrace, now, expires,
                   accepted ? std::optional<std::int64_t>(now) : std::nullopt, accepted ? "accepted" : "pending")
          .run();
    };
    // Only this test's invitations (the demo invites Linus to Orbit Labs too).
    conn->prepare("DELETE FROM invitations WHERE email = 'linus@demo.test'").run();
    // The invitation expires one second short of seven days, yet the answer must report
    // expiresInDays as 7, not 6.
    add("open", "linus@demo.test", now + 7 * day - 1000, false);
    add("accepted", "linus@demo.test", now + 7 * day, true);
    add("expired", "linus@demo.test", now - 1000, false);
    add("someone-else", "margaret@demo.test", now + 7 * day, false);
  }
  auto res = server.call("GET", "/main/invitations/pending", std::nullopt, token);
  ASSERT_EQ(res.status, 200);
  // The answer carries the token open in clear, although the row stores only its hash and a sealed
  // copy.
  EXPECT_EQ(res.json()["invitations"],
            nlohmann::json::array({{{"token", "open"},
                                    {"organizationName", "Orbit Labs"},
                                    {"inviterName", "Grace Hopper"},
                                    {"expiresInDays", 7}}}));
}

}  // namespace
}  // namespace corvane::testing
