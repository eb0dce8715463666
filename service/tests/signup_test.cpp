// Sign-up, invitation links seen by their holder, and password reset, through
// the real service.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>

#include "seed/demo.hpp"
#include "support.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;

// Asks the test-only mail endpoint for mails to this address and returns the body of entry 0, or
// an empty string when none was sent. Callers use the empty answer to check that no mail went out.
std::string lastMailBody(TestServer& server, const std::string& to) {
  auto mails = server.call("GET", "/__test/mail?to=" + to).json().at("mails");
  return mails.empty() ? "" : mails.at(0).at("body").get<std::string>();
}

std::string mailedInviteToken(TestServer& server, const std::string& to) {
  std::smatch m;
  auto body = lastMailBody(server, to);
  // Takes the URL-safe characters after /?inviteToken= in the mail body. An empty result makes the
  // callers' ASSERTs stop the test.
  if (!std::regex_search(body, m, std::regex("/\\?inviteToken=([A-Za-z0-9_-]+)"))) return {};
  return m[1];
}

std::string mailedResetCode(TestServer& server, const std::string& to) {
  std::smatch m;
  auto body = lastMailBody(server, to);
  // Only a six-digit number after "reset code is" counts; anything else gives an empty string.
  if (!std::regex_search(body, m, std::regex("reset code is ([0-9]{6})"))) return {};
  return m[1];
}

// Ada (owner of Demo Co) invites `email`; answers the mailed token.
std::string invite(TestServer& server, const std::string& adaToken, const std::string& email) {
  // The invitation goes to Demo Co for a single address. A non-200 answer is reported, but the
  // mail is still searched, which then gives an empty token.
  auto res = server.call("POST", "/main/invitations/send", json{{"emails", {email}}, {"orgId", ids::kDemoCo}}, adaToken);
  EXPECT_EQ(res.status, 200) << res.body;
  return mailedInviteToken(server, email);
}

// The handle from lock() goes out of scope when exec returns, before any following request reaches
// the server.
void exec(TestServer& server, const std::string& sql) {
  auto conn = server.services().db.lock();
  conn->execScript(sql);
}

// update overwrites the defaults key by key, so each case changes only the field under test. For
// example, {password: 12345} replaces secret1 and leaves the other fields valid.
json signupBody(const std::string& email, json extra) {
  json body = {{"email", email}, {"password", "secret1"}, {"firstName", "Nia"}, {"lastName", "Ode"},
               {"timezone", "Europe/Paris"}};
  body.update(extra);
  return body;
}

// Counts membership rows by joining users on email, which gives 0 or 1 for one organization.
int memberships(TestServer& server, const std::string& email, const std::string& orgId) {
  auto conn = server.services().db.lock();
  auto st = conn->prepare(
      "SELECT COUNT(*) FROM org_members m JOIN users u ON u.id = m.user_id WHERE u.email = ? AND m.org_id = ?");
  st.bindAll(email, orgId);
  st.step();
  return static_cast<int>(st.integer(0));
}

// Each case invites its own address, then alters the database or sends a newer invitation in
// prepare, and asks the public validate route. An empty reason means the link must be valid.
TEST(InvitationLinks, ValidationReasons) {
  TestServer server;
  auto ada = server.login("ada@demo.test");
  struct Case {
    std::string name;
    std::string email;
    std::function<void(const std::string& token)> prepare;
    std::string reason;  // empty: valid
  };
  std::string replacement;
  const std::vector<Case> cases = {
      {"pending", "v1@example.com", [](const std::string&) {}, ""},
      {"revoked", "v2@example.com",
       [&](const std::string&) { exec(server, "UPDATE invitations SET status = 'revoked' WHERE email = 'v2@example.com'"); },
       "not_found"},
      {"expired", "v3@example.com",
       [&](const std::string&) { exec(server, "UPDATE invitations SET expires_at = 1 WHERE email = 'v3@example.com'"); },
       "expired"},
      {"replaced", "v4@example.com", [&](const std::string&) { replacement = invite(server, ada, "v4@example.com"); },
       "replaced_by_newer"},
      {"workspace not ready", "v5@example.com",
       [&](const std::string&) {
         exec(server, "UPDATE organizations SET setup_state = 'failed' WHERE id = '" + std::string(ids::kDemoCo) + "'");
       },
       "workspace_unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Setup state is reset at the start of each case, so the workspace-not-ready change cannot
    // carry into a later check.
    exec(server, "UPDATE organizations SET setup_state = 'ready'");
    auto token = invite(server, ada, c.email);
    ASSERT_FALSE(token.empty());
    c.prepare(token);
    auto answer = server.call("GET", "/main/invitations/validate/" + token).json();
    EXPECT_EQ(answer.at("valid"), c.reason.empty()) << answer;
    EXPECT_EQ(answer.value("reason", ""), c.reason);
    // A revoked link answers not_found and no email, so the remaining checks apply only to the
    // other cases.
    if (c.reason == "not_found") {
      EXPECT_FALSE(answer.contains("email"));  // a revoked link tells nothing more
      continue;
    }
    EXPECT_EQ(answer.at("email"), c.email);
    EXPECT_EQ(answer.at("organizationName"), "Demo Co");
    EXPECT_EQ(answer.at("inviterName"), "Ada Lovelace");
    EXPECT_EQ(answer.at("userExists"), false);
    // Inviting the same address again replaces the first link, and its answer must point to the
    // new token kept in replacement.
    if (c.reason == "replaced_by_newer") {
      EXPECT_EQ(answer.at("replacedByNewerInvitation"), true);
      EXPECT_EQ(answer.at("replacementToken"), replacement);
    }
  }
  exec(server, "UPDATE organizations SET setup_state = 'ready'");
  // A token that matches nothing is also reported as not_found.
  EXPECT_EQ(server.call("GET", "/main/invitations/validate/nonsense").json().at("reason"), "not_found");

  // The inviter left: the link no longer works.
  auto token = invite(server, server.login("grace@demo.test"), "v6@example.com");
  // Grace sends the invitation, then her Demo Co membership is removed directly; the link she sent
  // must now fail with inviter_unavailable.
  exec(server, "DELETE FROM org_members WHERE user_id = '" + std::string(ids::kGrace) + "' AND org_id = '" +
                   ids::kDemoCo + "'");
  EXPECT_EQ(server.call("GET", "/main/invitations/validate/" + token).json().at("reason"), "inviter_unavailable");
}

// The invitation is for Margaret's address. Linus holds the token and is logged in, yet he must be
// refused both through accept and through login-with-invite, and must gain no membership.
TEST(InvitationLinks, AcceptOnlyForTheInvitedEmailAndOnce) {
  TestServer server;
  // Margaret is not in Orbit Labs; Linus's seeded invitation there is not hers.
  auto grace = server.tokenFor("grace@demo.test", ids::kOrbitLabs);
  auto res = server.call("POST", "/main/invitations/send", json{{"emails", {"margaret@demo.test"}}, {"orgId", ids::kOrbitLabs}}, grace);
  ASSERT_EQ(res.status, 200) << res.body;
  auto token = mailedInviteToken(server, "margaret@demo.test");
  auto linus = server.login("linus@demo.test");

  auto other = server.call("POST", "/main/invitations/accept", json{{"token", token}}, linus);
  EXPECT_EQ(other.status, 403) << other.body;
  auto otherLogin = server.call("POST", "/main/auth/login-with-invite",
                                json{{"email", "linus@demo.test"}, {"password", kDemoPassword}, {"invitationToken", token}});
  EXPECT_EQ(otherLogin.status, 403) << otherLogin.body;
  EXPECT_EQ(memberships(server, "linus@demo.test", ids::kOrbitLabs), 0);

  // The /current form checks the link for the signed-in caller, who is not yet a member.
  auto current = server.call("GET", "/main/invitations/validate/" + token + "/current", std::nullopt,
                             server.login("margaret@demo.test"));
  EXPECT_EQ(current.json().at("alreadyMember"), false);

  auto margaret = server.login("margaret@demo.test");
  auto first = server.call("POST", "/main/invitations/accept", json{{"token", token}}, margaret);
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.json().at("orgId"), ids::kOrbitLabs);
  // A second accept still answers 200 and the membership count stays at one, so repeating the
  // accept adds no duplicate row.
  auto second = server.call("POST", "/main/invitations/accept", json{{"token", token}}, margaret);
  ASSERT_EQ(second.status, 200) << second.body;
  EXPECT_EQ(memberships(server, "margaret@demo.test", ids::kOrbitLabs), 1);
  // The answered session is bound to the workspace.
  auto bound = second.json().at("token").get<std::string>();
  EXPECT_EQ(server.call("GET", "/main/orgs/" + std::string(ids::kOrbitLabs) + "/members", std::nullopt, bound).status, 200);

  // After acceptance the public view reports valid and alreadyMember, with acceptedAt as an
  // integer timestamp.
  auto publicView = server.call("GET", "/main/invitations/validate/" + token).json();
  EXPECT_EQ(publicView.at("valid"), true);  // she is a member: nothing left to use
  EXPECT_EQ(publicView.at("alreadyMember"), true);
  EXPECT_TRUE(publicView.at("acceptedAt").is_number_integer());
}

TEST(Signup, NewWorkspaceAndConflicts) {
  TestServer server;
  // The spaces around the organization name are trimmed before the name is stored and returned.
  auto ok = server.call("POST", "/main/auth/signup", signupBody("nia@example.com", {{"orgName", " Nia Works "}, {"teamSize", "1-5"}}));
  ASSERT_EQ(ok.status, 200) << ok.body;
  auto answer = ok.json();
  EXPECT_EQ(answer.at("orgName"), "Nia Works");
  EXPECT_EQ(answer.at("needsWorkspaceRepair"), false);
  auto token = answer.at("token").get<std::string>();
  auto channels = server.call("GET", "/chat/channels", std::nullopt, token);
  ASSERT_EQ(channels.status, 200) << channels.body;
  std::set<std::string> names;
  auto list = channels.json().at("channels");
  for (const auto& c : list) names.insert(c.at("name").get<std::string>());
  // A new workspace starts with exactly the general and assistant channels.
  EXPECT_EQ(names, (std::set<std::string>{"general", "assistant"}));

  struct Case {
    std::string name;
    json body;
    int status;
    std::string error, code, next;
  };
  // nia-works is refused as taken even though it is spelled differently from Nia Works, matching
  // its slug form as the name preflight derives it. " Z " is trimmed to one character, and 51 z's
  // exceed the length limit.
  const std::vector<Case> cases = {
      {"taken name", signupBody("zed@example.com", {{"orgName", "nia-works"}}), 409,
       "A workspace with this name already exists.", "organization_name_taken", ""},
      {"existing account", signupBody("ada@demo.test", {{"orgName", "Fresh Name"}}), 409, "", "", "login"},
      {"short password", signupBody("zed@example.com", {{"orgName", "Zed Co"}, {"password", "12345"}}), 400,
       "Password must be at least 6 characters", "", ""},
      {"short name", signupBody("zed@example.com", {{"orgName", "Zed Co"}, {"firstName", " Z "}}), 400,
       "Name must be at least 2 characters", "", ""},
      {"51-character organization", signupBody("zed@example.com", {{"orgName", std::string(51, 'z')}}), 400,
       "Organization name must be less than 50 characters", "", ""},
      {"bad email", signupBody("zed@example", {{"orgName", "Zed Co"}}), 400, "Please enter a valid email address", "", ""},
      {"reserved", signupBody("zed@example.com", {{"orgName", "Admin"}}), 400,
       "That workspace URL is reserved. Choose another name.", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = server.call("POST", "/main/auth/signup", c.body);
    EXPECT_EQ(res.status, c.status) << res.body;
    auto body = res.json();
    // An empty error means the message is not checked. code and next are compared on every case,
    // with a missing field reading as empty.
    if (!c.error.empty()) {
      EXPECT_EQ(body.value("error", ""), c.error);
    }
    EXPECT_EQ(body.value("code", ""), c.code);
    EXPECT_EQ(body.value("next", ""), c.next);
  }
  // Nothing of the refused sign-ups stayed behind.
  auto conn = server.services().db.lock();
  auto st = conn->prepare("SELECT COUNT(*) FROM users WHERE email = 'zed@example.com'");
  st.step();
  EXPECT_EQ(st.integer(0), 0);
}

TEST(Signup, NamePreflightSuggestsFreeNames) {
  TestServer server;
  // A taken name still has a valid slug, and the answer offers three free alternatives, the first
  // of which adds Team.
  auto res = server.call("POST", "/main/auth/organization-name-preflight", json{{"orgName", "Demo Co"}}).json();
  EXPECT_EQ(res.at("slug"), "demo-co");
  EXPECT_EQ(res.at("valid"), true);
  EXPECT_EQ(res.at("available"), false);
  ASSERT_EQ(res.at("suggestions").size(), 3u);
  EXPECT_EQ(res.at("suggestions")[0], (json{{"name", "Demo Co Team"}, {"slug", "demo-co-team"}}));
  auto free = server.call("POST", "/main/auth/organization-name-preflight", json{{"orgName", "Brand New"}}).json();
  EXPECT_EQ(free.at("available"), true);
  auto bad = server.call("POST", "/main/auth/organization-name-preflight", json{{"orgName", "x"}}).json();
  EXPECT_EQ(bad.at("valid"), false);

  // email-preflight routes an address. An existing account, matched regardless of case, goes to
  // account_access; an address expected to hold a pending invitation goes to workspace_invitation;
  // anything else goes to signup.
  auto decide = [&](const std::string& email) {
    return server.call("POST", "/main/auth/email-preflight", json{{"email", email}}).json().at("next");
  };
  EXPECT_EQ(decide("Ada@Demo.test"), "account_access");
  EXPECT_EQ(decide("newhire@demo.test"), "workspace_invitation");
  EXPECT_EQ(decide("nobody@example.com"), "signup");
}

TEST(Signup, ThroughInvitationLocksTheEmail) {
  TestServer server;
  auto ada = server.login("ada@demo.test");
  auto token = invite(server, ada, "ivy@example.com");
  auto wrong = server.call("POST", "/main/auth/signup", signupBody("mallory@example.com", {{"invitationToken", token}}));
  EXPECT_EQ(wrong.status, 403) << wrong.body;
  auto ok = server.call("POST", "/main/auth/signup", signupBody("IVY@example.com", {{"invitationToken", token}}));
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(ok.json().at("orgId"), ids::kDemoCo);
  EXPECT_EQ(memberships(server, "ivy@example.com", ids::kDemoCo), 1);
  // Once the account exists, repeating the signup answers 409 with next set to login.
  auto again = server.call("POST", "/main/auth/signup", signupBody("ivy@example.com", {{"invitationToken", token}}));
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.json().value("next", ""), "login");
}

TEST(Signup, FailedSetupIsFinishedByTheNextOrganizationList) {
  TestServer server;
  // The test-only hook makes the next workspace setup fail once.
  ASSERT_EQ(server.call("POST", "/__test/fail-workspace-setup", json{{"count", 1}}).status, 204);
  auto res = server.call("POST", "/main/auth/signup", signupBody("rae@example.com", {{"orgName", "Rae Labs"}})).json();
  EXPECT_EQ(res.at("needsWorkspaceRepair"), true);
  auto token = res.at("token").get<std::string>();
  // Listing organizations completes the failed setup: the workspace appears in orgs and no longer
  // in repairNeededOrganizations. After switching into it, its two default channels exist.
  auto orgs = server.call("GET", "/main/user/orgs", std::nullopt, token).json();
  ASSERT_EQ(orgs.at("orgs").size(), 1u) << orgs;
  EXPECT_EQ(orgs.at("repairNeededOrganizations").size(), 0u);
  auto bound = server.call("POST", "/main/auth/switch-org", json{{"orgId", res.at("orgId")}}, token);
  ASSERT_EQ(bound.status, 200) << bound.body;
  auto channels = server.call("GET", "/chat/channels", std::nullopt, bound.json().at("token").get<std::string>());
  EXPECT_EQ(channels.json().at("channels").size(), 2u);
}

TEST(PasswordReset, CodeTriesExpiryAndReuse) {
  TestServer server;
  auto oldSession = server.login("linus@demo.test");
  auto forgot = [&](const std::string& email) {
    return server.call("POST", "/main/auth/forgot-password", json{{"email", email}});
  };
  // Unknown addresses get the same answer and no mail.
  auto known = forgot("linus@demo.test");
  auto unknown = forgot("ghost@example.com");
  EXPECT_EQ(known.status, unknown.status);
  EXPECT_EQ(known.body, unknown.body);
  EXPECT_EQ(lastMailBody(server, "ghost@example.com"), "");

  auto verify = [&](const std::string& code) {
    return server.call("POST", "/main/auth/verify-reset-code", json{{"email", "linus@demo.test"}, {"code", code}});
  };
  auto code = mailedResetCode(server, "linus@demo.test");
  ASSERT_EQ(code.size(), 6u);
  // wrongCode is picked so that it differs from the real code, whatever that is.
  auto wrongCode = code == "000000" ? "000001" : "000000";
  // Checking the right code first does not use it up. Five wrong tries afterwards void it, so the
  // same right code then fails.
  EXPECT_EQ(verify(code).json().at("valid"), true);
  for (int i = 0; i < 5; ++i) {
    auto res = verify(wrongCode);
    EXPECT_EQ(res.status, 400);
    EXPECT_EQ(res.json().at("error"), "Invalid or expired code");
  }
  EXPECT_EQ(verify(code).status, 400);  // five wrong tries voided it

  forgot("linus@demo.test");
  code = mailedResetCode(server, "linus@demo.test");
  // Setting expires_at = 1 puts every stored code far in the past, so the fresh code fails as
  // expired.
  exec(server, "UPDATE password_reset_codes SET expires_at = 1");
  EXPECT_EQ(verify(code).status, 400);

  forgot("linus@demo.test");
  auto first = mailedResetCode(server, "linus@demo.test");
  forgot("linus@demo.test");
  code = mailedResetCode(server, "linus@demo.test");
  // Two requests in a row could mail the same six digits, so the check that the old code is void
  // runs only when the two differ.
  if (first != code) {
    EXPECT_EQ(verify(first).status, 400);  // a new code voids the old
  }

  auto reset = [&](const std::string& c) {
    return server.call("POST", "/main/auth/reset-password",
                       json{{"email", "linus@demo.test"}, {"code", c}, {"newPassword", "fresh-pass"}});
  };
  // A successful reset works once, ends existing sessions and the old password, lets the new
  // password log in, and is followed by a notice mail.
  ASSERT_EQ(reset(code).status, 200);
  EXPECT_EQ(reset(code).status, 400);  // used once
  EXPECT_EQ(server.call("GET", "/main/auth/me", std::nullopt, oldSession).status, 401);
  EXPECT_EQ(server.call("POST", "/main/auth/login", json{{"email", "linus@demo.test"}, {"password", kDemoPassword}}).status,
            401);
  auto fresh = server.call("POST", "/main/auth/login", json{{"email", "linus@demo.test"}, {"password", "fresh-pass"}});
  ASSERT_EQ(fresh.status, 200);
  EXPECT_EQ(server.call("GET", "/main/auth/me", std::nullopt, fresh.json().at("token").get<std::string>()).status, 200);
  EXPECT_NE(lastMailBody(server, "linus@demo.test").find("was just reset"), std::string::npos);
}

// Recovery answers alike for known and unknown addresses. The count taken first ignores mails
// already sent, the mixed-case address still matches, and a repeat within the minute sends nothing
// more.
TEST(InvitationLinks, RecoverAnswersAlikeAndThrottles) {
  TestServer server;
  auto mails = [&](const std::string& to) { return server.call("GET", "/__test/mail?to=" + to).json().at("mails").size(); };
  auto before = mails("nova@demo.test");
  auto known = server.call("POST", "/main/invitations/recover", json{{"email", "Nova@demo.test"}});
  auto unknown = server.call("POST", "/main/invitations/recover", json{{"email", "ghost@example.com"}});
  EXPECT_EQ(known.status, 200);
  EXPECT_EQ(known.body, unknown.body);
  EXPECT_EQ(mails("nova@demo.test"), before + 2);  // Demo Co and Orbit Labs
  server.call("POST", "/main/invitations/recover", json{{"email", "nova@demo.test"}});
  EXPECT_EQ(mails("nova@demo.test"), before + 2);  // at most once a minute
}

}  // namespace
}  // namespace corvane::testing
