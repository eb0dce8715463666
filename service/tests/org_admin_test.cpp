// Organization administration: who may do what, invitations at rest and in
// the outbox, access requests, leaving, and what removed members' sockets see.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "main_api/org_admin_rules.hpp"
#include "seed/demo.hpp"
#include "seed/demo_admin.hpp"
#include "store/invitations.hpp"
#include "support.hpp"
#include "util/ids.hpp"
#include "ws_client.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;

// An organization of its own: owner, admin, admin2, m1, m2, m3 ("{tag}-{role}@org.test").
struct Fixture {
  // The id of the organization created by the test fixture endpoint.
  std::string orgId;
  std::map<std::string, std::string> id;     // by short name
  std::map<std::string, std::string> token;  // bound to the fixture organization
};

// Creates a fresh organization through the test fixture endpoint and returns each member's id and
// a token bound to it; ids are matched to names by position, so the response must list members in
// request order; any status other than 200 throws.
Fixture makeFixture(TestServer& server, const std::string& tag, std::vector<std::pair<std::string, std::string>> people = {
    {"owner", "owner"}, {"admin", "admin"}, {"admin2", "admin"}, {"m1", "member"}, {"m2", "member"}, {"m3", "member"}}) {
  json members = json::array();
  for (const auto& [name, role] : people) {
    auto email = name.find('@') != std::string::npos ? name : tag + "-" + name + "@org.test";
    // The short name doubles as the first name, which later tests read back as first_name and as
    // the sender's name in mail subjects.
    members.push_back({{"email", email}, {"role", role}, {"firstName", name}});
  }
  auto res = server.call("POST", "/__test/fixtures/org", json{{"name", tag + " Org"}, {"members", members}});
  if (res.status != 200) throw std::runtime_error("fixture failed: " + res.body);
  Fixture f;
  f.orgId = res.json()["org"]["id"];
  for (std::size_t i = 0; i < people.size(); ++i) {
    const auto& name = people[i].first;
    f.id[name] = res.json()["members"][i]["id"];
    f.token[name] = server.tokenFor(members[i]["email"], f.orgId);
  }
  return f;
}

// One HTTP call with its expected status; who is a fixture short name or, failing that, a raw
// token string.
struct Step {
  std::string name;
  std::string who;
  std::string method;
  std::string path;
  std::optional<json> body;
  int status;
};

void runSteps(TestServer& server, const Fixture& f, const std::vector<Step>& steps) {
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    // A who that is not a fixture name is sent unchanged as the token.
    auto token = f.token.count(s.who) ? f.token.at(s.who) : s.who;
    auto res = server.call(s.method, s.path, s.body, token);
    EXPECT_EQ(res.status, s.status) << res.body;
    // Any error status must come with an "error" field in the JSON body.
    if (res.status >= 400) {
      EXPECT_TRUE(res.json().contains("error")) << res.body;
    }
  }
}

// Returns the inviteToken value from the first invitation link in a mail body, or an empty string
// when there is none; only letters, digits, '_' and '-' are taken.
std::string tokenFromLink(const std::string& body) {
  std::smatch m;
  if (!std::regex_search(body, m, std::regex("/\\?inviteToken=([A-Za-z0-9_-]+)"))) return {};
  return m[1];
}

// Each step runs in order against one fixture organization, and later steps depend on earlier
// ones: m2 becomes admin, m3 and admin2 are removed, and ownership moves to m1 before the final
// refusal.
TEST(OrgAdmin, PermissionMatrix) {
  TestServer server;
  auto f = makeFixture(server, "perm");
  const auto org = "/main/orgs/" + f.orgId;
  auto member = [&](const std::string& who) { return org + "/memberships/" + f.id.at(who); };
  const auto role = [&](const std::string& who) { return member(who) + "/role"; };
  // A request to approve, and ids that belong to Demo Co.
  ASSERT_EQ(server.call("POST", "/main/workspace-access/request",
                        json{{"email", "asker@example.com"}, {"workspaceIdentifier", "PERM org"}}).status, 200);
  // The request was made with "PERM org", which differs from the fixture's "perm Org" name only in
  // letter case, yet it shows up here as the one request.
  auto requests = server.call("GET", org + "/workspace-access-requests", std::nullopt, f.token["admin"]).json()["requests"];
  ASSERT_EQ(requests.size(), 1u);
  const std::string requestId = requests[0]["id"];

  // In order: earlier steps change roles and members for later ones.
  runSteps(server, f, {
      {"member renames", "m1", "PATCH", org, json{{"name", "Nope"}}, 403},
      {"admin renames", "admin", "PATCH", org, json{{"name", "Renamed"}}, 200},
      {"owner renames", "owner", "PATCH", org, json{{"name", "Renamed Again"}}, 200},
      {"member lists members", "m1", "GET", org + "/memberships", std::nullopt, 200},
      {"member lists invitations", "m1", "GET", "/main/invitations", std::nullopt, 403},
      {"admin lists invitations", "admin", "GET", "/main/invitations", std::nullopt, 200},
      {"member lists requests", "m1", "GET", org + "/workspace-access-requests", std::nullopt, 403},
      {"owner lists requests", "owner", "GET", org + "/workspace-access-requests", std::nullopt, 200},
      {"member approves", "m1", "POST", org + "/workspace-access-requests/" + requestId + "/approve", std::nullopt, 403},
      {"admin approves a Demo Co request", "admin", "POST",
       org + "/workspace-access-requests/" + ids::kHedyRequest + "/approve", std::nullopt, 404},
      {"admin approves", "admin", "POST", org + "/workspace-access-requests/" + requestId + "/approve", std::nullopt, 200},
      {"approved twice", "owner", "POST", org + "/workspace-access-requests/" + requestId + "/deny", std::nullopt, 409},
      {"admin revokes a Demo Co invitation", "admin", "DELETE", std::string("/main/invitations/") + ids::kNewhireInvitation,
       std::nullopt, 404},
      {"member changes a role", "m1", "PATCH", role("m2"), json{{"role", "admin"}}, 403},
      {"admin changes a role", "admin", "PATCH", role("m2"), json{{"role", "admin"}}, 403},
      {"owner makes an owner", "owner", "PATCH", role("m2"), json{{"role", "owner"}}, 400},
      {"owner changes own role", "owner", "PATCH", role("owner"), json{{"role", "member"}}, 403},
      {"owner changes a Demo Co member", "owner", "PATCH", org + "/memberships/" + ids::kLinus + "/role",
       json{{"role", "admin"}}, 404},
      {"owner makes m2 admin", "owner", "PATCH", role("m2"), json{{"role", "admin"}}, 200},
      {"member removes", "m1", "DELETE", member("m3"), std::nullopt, 403},
      {"admin removes an admin", "admin", "DELETE", member("admin2"), std::nullopt, 403},
      {"admin removes the owner", "admin", "DELETE", member("owner"), std::nullopt, 403},
      {"admin removes oneself", "admin", "DELETE", member("admin"), std::nullopt, 403},
      {"owner removes oneself", "owner", "DELETE", member("owner"), std::nullopt, 403},
      {"owner removes a Demo Co member", "owner", "DELETE", org + "/memberships/" + ids::kLinus, std::nullopt, 404},
      {"admin removes a member", "admin", "DELETE", member("m3"), std::nullopt, 204},
      {"owner removes an admin", "owner", "DELETE", member("admin2"), std::nullopt, 204},
      {"member transfers", "m1", "POST", org + "/transfer-ownership", json{{"memberId", f.id["m1"]}}, 403},
      {"admin transfers", "admin", "POST", org + "/transfer-ownership", json{{"memberId", f.id["admin"]}}, 403},
      {"owner transfers to a Demo Co member", "owner", "POST", org + "/transfer-ownership",
       json{{"memberId", ids::kLinus}}, 404},
      {"owner transfers to m1", "owner", "POST", org + "/transfer-ownership", json{{"memberId", f.id["m1"]}}, 200},
      {"the former owner is an admin now", "owner", "PATCH", role("m2"), json{{"role", "member"}}, 403},
  });

  // After the steps, admin2 and m3 are gone, the transfer left the former owner as admin and m1 as
  // owner, and m2 kept the admin role given by the owner.
  auto list = server.call("GET", org + "/memberships", std::nullopt, f.token["m1"]).json()["members"];
  std::map<std::string, std::string> roles;
  for (const auto& m : list) roles[m["first_name"]] = m["role"];
  EXPECT_EQ(roles, (std::map<std::string, std::string>{
                       {"owner", "admin"}, {"admin", "admin"}, {"m1", "owner"}, {"m2", "admin"}}));
  // Only the owner's second rename should stick; the member's attempt was refused with 403.
  EXPECT_EQ(server.call("GET", org, std::nullopt, f.token["m1"]).json()["org"]["name"], "Renamed Again");
}

// Each case renames the same organization; 200 cases compare the saved name, others compare the
// error text.
TEST(OrgAdmin, RenameNormalisesAndCountsCharacters) {
  TestServer server;
  auto f = makeFixture(server, "names", {{"owner", "owner"}});
  const auto org = "/main/orgs/" + f.orgId;
  std::string e80, e81;
  // Eighty two-byte characters are 160 bytes yet pass the 80-character limit, while one more
  // character fails, so length is counted in characters.
  for (int i = 0; i < 80; ++i) e80 += "\xC3\xA9";  // "é": two bytes, one character
  e81 = e80 + "x";
  struct Case {
    std::string raw;
    int status;
    std::string expected;  // saved name, or the error text
  };
  for (const auto& c : std::vector<Case>{
           {"  Acme \t  Rockets \n", 200, "Acme Rockets"},
           {e80, 200, e80},
           {e81, 400, "Workspace name must be 80 characters or fewer"},
           {"   ", 400, "Workspace name is required"},
           {"Bell\x07 Labs", 400, "Workspace name cannot contain control characters"},
       }) {
    SCOPED_TRACE(c.raw);
    auto res = server.call("PATCH", org, json{{"name", c.raw}}, f.token["owner"]);
    EXPECT_EQ(res.status, c.status) << res.body;
    // Which field is compared depends on the expected status: the saved name on success, the error
    // message otherwise.
    EXPECT_EQ(c.status == 200 ? res.json()["org"]["name"] : res.json()["error"], c.expected);
  }
}

// The fixture's owner is its only owner at first; Ada is added through her real address so she
// belongs to Demo Co as well.
TEST(OrgAdmin, LastOwnerCannotLeaveOthersLeaveIntoTheirNextWorkspace) {
  TestServer server;
  auto f = makeFixture(server, "leave", {{"owner", "owner"}, {"ada@demo.test", "member"}, {"m1", "member"}});
  const auto leave = "/main/orgs/" + f.orgId + "/leave";

  // A sole owner is refused with 409 and told to transfer ownership first.
  auto refused = server.call("POST", leave, std::nullopt, f.token["owner"]);
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.json()["error"], "You are the last owner of this workspace. Transfer ownership before you can leave.");

  // Ada leaves the workspace her session is in: she goes on in her first other one.
  auto ada = server.call("POST", leave, std::nullopt, f.token["ada@demo.test"]);
  // Leaving returns the workspace the session continues in and a new token for it.
  ASSERT_EQ(ada.status, 200) << ada.body;
  EXPECT_EQ(ada.json()["orgId"], ids::kDemoCo);
  // Verifies the returned token at the current time to confirm its claims are bound to Demo Co.
  auto claims = server.services().tokens.verify(ada.json()["token"].get<std::string>(), util::nowSeconds());
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims.claims->orgId, std::optional<std::string>(ids::kDemoCo));

  // m1 has nowhere else to go.
  auto m1 = server.call("POST", leave, std::nullopt, f.token["m1"]);
  // m1 belongs only to this organization, so the next orgId is null and the old token bound to it
  // is refused with 403.
  ASSERT_EQ(m1.status, 200);
  EXPECT_TRUE(m1.json()["orgId"].is_null());
  EXPECT_EQ(server.call("GET", "/main/orgs/" + f.orgId + "/memberships", std::nullopt, f.token["m1"]).status, 403);

  // Leaving another workspace than the session's keeps the session's one.
  auto orbit = server.call("POST", std::string("/main/orgs/") + ids::kOrbitLabs + "/leave", std::nullopt,
                           server.tokenFor("ada@demo.test", ids::kDemoCo));
  ASSERT_EQ(orbit.status, 200);
  // Ada leaves Orbit Labs with a Demo Co session, so the returned orgId stays Demo Co.
  EXPECT_EQ(orbit.json()["orgId"], ids::kDemoCo);

  // A second owner makes leaving possible.
  {
    auto conn = server.services().db.lock();
    // Grace is written straight into the table as a second owner; with another owner present the
    // first one may leave, and having no other workspace gets a null orgId.
    conn->prepare("INSERT INTO org_members (org_id, user_id, role, joined_at) VALUES (?, ?, 'owner', 0)")
        .bindAll(f.orgId, ids::kGrace)
        .run();
  }
  auto owner = server.call("POST", leave, std::nullopt, f.token["owner"]);
  ASSERT_EQ(owner.status, 200) << owner.body;
  EXPECT_TRUE(owner.json()["orgId"].is_null());
}

// m1's socket is authenticated before the removal so it can observe the revocation event and the
// close that follows.
TEST(OrgAdmin, RemovalClosesTheMembersSocketAndRefusesTheOldToken) {
  TestServer server;
  auto f = makeFixture(server, "remove", {{"owner", "owner"}, {"admin", "admin"}, {"m1", "member"}});
  {
    // m1 was in the private channel too; that place goes with the membership.
    auto conn = server.services().db.lock();
    // Puts m1 in every private channel of the fixture organization, so the test can check those
    // memberships vanish with the workspace membership.
    conn->prepare("INSERT INTO channel_members (channel_id, user_id, joined_at) "
                  "SELECT id, ?, 0 FROM channels WHERE org_id = ? AND is_public = 0")
        .bindAll(f.id["m1"], f.orgId)
        .run();
  }
  WsClient socket(server.port());
  socket.authenticate(f.token["m1"]);
  ASSERT_EQ(server.call("DELETE", "/main/orgs/" + f.orgId + "/memberships/" + f.id["m1"], std::nullopt,
                        f.token["admin"]).status, 204);
  // The socket first receives a workspace-access-revoked event naming the organization, then is
  // closed with code 4003.
  auto event = socket.waitFor("workspace-access-revoked");
  ASSERT_TRUE(event);
  EXPECT_EQ((*event)["orgId"], f.orgId);
  auto closed = socket.waitClose();
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->code, 4003);

  // The token issued before removal is refused by both the main and the chat APIs.
  EXPECT_EQ(server.call("GET", "/main/orgs/" + f.orgId + "/memberships", std::nullopt, f.token["m1"]).status, 403);
  EXPECT_EQ(server.call("GET", "/chat/channels", std::nullopt, f.token["m1"]).status, 403);
  auto conn = server.services().db.lock();
  // Counts m1's remaining memberships in this organization's private channels, which must be zero
  // after removal.
  auto st = conn->prepare("SELECT COUNT(*) FROM channel_members cm JOIN channels c ON c.id = cm.channel_id "
                          "WHERE cm.user_id = ? AND c.org_id = ? AND c.is_public = 0");
  st.bindAll(f.id["m1"], f.orgId);
  st.step();
  EXPECT_EQ(st.integer(0), 0);
}

TEST(OrgAdmin, InvitationsAreSentReplacedMailedAndNeverStoredInClear) {
  TestServer server;
  auto f = makeFixture(server, "invite", {{"owner", "owner"}, {"m1", "member"}});
  // The invitee has an account already (in another workspace), so their pending list can be read.
  auto other = makeFixture(server, "elsewhere", {{"invitee@example.com", "owner"}});
  // By default the sender is m1, a plain member, which shows members may send invitations.
  const auto send = [&](const json& emails, const std::string& who = "m1") {
    return server.call("POST", "/main/invitations/send", json{{"orgId", f.orgId}, {"emails", emails}}, f.token[who]);
  };

  auto first = send({" Invitee@Example.com ", "invitee@example.com", "not-an-address", "invite-m1@org.test", ""});
  ASSERT_EQ(first.status, 200) << first.body;
  auto firstBody = first.json();
  EXPECT_EQ(firstBody["results"].size(), 1u);
  EXPECT_EQ(firstBody["results"][0]["email"], "invitee@example.com");
  EXPECT_TRUE(firstBody["results"][0]["warning"].is_null());
  std::set<std::string> failed;
  for (const auto& entry : firstBody["failed"]) failed.insert(entry["email"]);
  EXPECT_EQ(failed, (std::set<std::string>{"not-an-address", "invite-m1@org.test"}));

  // A second invitation to the same address replaces the first and warns that the old link stops
  // working.
  auto again = send({"invitee@example.com"});
  ASSERT_EQ(again.status, 200);
  EXPECT_EQ(again.json()["results"][0]["warning"], "An earlier invitation to this address was replaced; its link no longer works.");

  // The newest invitation is listed first as pending with seven days left; the first one is now
  // replaced.
  auto listed = server.call("GET", "/main/invitations", std::nullopt, f.token["owner"]).json()["invitations"];
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["status"], "pending");
  EXPECT_EQ(listed[0]["remainingDays"], 7);
  EXPECT_EQ(listed[0]["isExpired"], false);
  EXPECT_EQ(listed[1]["status"], "replaced");

  auto mails = server.call("GET", "/__test/mail?to=invitee@example.com").json()["mails"];
  ASSERT_EQ(mails.size(), 2u);
  // The subject uses the sender's first name and the organization's name, here "m1" and "invite
  // Org".
  EXPECT_EQ(mails[0]["subject"], "m1 invited you to invite Org on Corvane");
  auto newest = tokenFromLink(mails[0]["body"]);
  auto oldest = tokenFromLink(mails[1]["body"]);
  ASSERT_FALSE(newest.empty());
  // The link points at the server's own address and port, with the token in the inviteToken query.
  EXPECT_NE(mails[0]["body"].get<std::string>().find("http://127.0.0.1:" + std::to_string(server.port()) + "/?inviteToken="),
            std::string::npos);
  // Every file in the outbox directory must be readable and writable by its owner only.
  for (const auto& file : std::filesystem::directory_iterator(server.dataDir() / "outbox")) {
    struct stat st {};
    ASSERT_EQ(::stat(file.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file.path();
  }

  // The invitee's own list shows the newest link; the replaced one is gone.
  auto pending = server.call("GET", "/main/invitations/pending", std::nullopt, other.token["invitee@example.com"]);
  // The invitee's pending list holds only the newest invitation and returns its token in clear.
  ASSERT_EQ(pending.json()["invitations"].size(), 1u);
  EXPECT_EQ(pending.json()["invitations"][0]["token"], newest);

  auto conn = server.services().db.lock();
  auto rows = conn->prepare("SELECT * FROM invitations");
  std::size_t seen = 0;
  while (rows.step()) {
    // Scans the first twelve columns of every invitation row as text; neither the newest nor the
    // replaced token may appear in any of them.
    for (int col = 0; col < 12; ++col) {
      if (rows.isNull(col)) continue;
      auto value = rows.text(col);
      EXPECT_EQ(value.find(newest), std::string::npos);
      EXPECT_EQ(value.find(oldest), std::string::npos);
    }
    ++seen;
  }
  // Both sends left rows, so at least two are scanned.
  EXPECT_GE(seen, 2u);
  // The lookup by clear token still finds the pending row, although no column stores that token.
  auto found = store::findInvitationByToken(*conn, newest);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->status, "pending");
}

// Fifty-one addresses, a string instead of an array, and an organization the sender is not part of
// are each refused before anything is sent.
TEST(OrgAdmin, SendingLimitsAndRevoking) {
  TestServer server;
  auto f = makeFixture(server, "limits", {{"owner", "owner"}, {"m1", "member"}});
  json many = json::array();
  for (int i = 0; i < 51; ++i) many.push_back("p" + std::to_string(i) + "@example.com");
  EXPECT_EQ(server.call("POST", "/main/invitations/send", json{{"orgId", f.orgId}, {"emails", many}}, f.token["m1"]).status, 400);
  EXPECT_EQ(server.call("POST", "/main/invitations/send", json{{"orgId", f.orgId}, {"emails", "a@b.c"}}, f.token["m1"]).status, 400);
  EXPECT_EQ(server.call("POST", "/main/invitations/send", json{{"orgId", ids::kOrbitLabs}, {"emails", {"a@b.co"}}},
                        f.token["m1"]).status, 403);
  auto sent = server.call("POST", "/main/invitations/send", json{{"orgId", f.orgId}, {"emails", {"x@example.com"}}}, f.token["m1"]);
  const std::string id = sent.json()["results"][0]["invitationId"];
  // A member may send invitations but not revoke them; the owner may, and the invitation is then
  // listed as revoked.
  EXPECT_EQ(server.call("DELETE", "/main/invitations/" + id, std::nullopt, f.token["m1"]).status, 403);
  EXPECT_EQ(server.call("DELETE", "/main/invitations/" + id, std::nullopt, f.token["owner"]).status, 204);
  EXPECT_EQ(server.call("GET", "/main/invitations", std::nullopt, f.token["owner"]).json()["invitations"][0]["status"], "revoked");
  {
    auto conn = server.services().db.lock();
    // Marking the invitation accepted directly in the store makes a further revocation a 409
    // conflict.
    store::setInvitationStatus(*conn, id, "accepted");
  }
  EXPECT_EQ(server.call("DELETE", "/main/invitations/" + id, std::nullopt, f.token["owner"]).status, 409);
}

// Requests for unknown and known workspaces get the same message, so the answer does not show
// whether a workspace exists.
TEST(OrgAdmin, AccessRequestsAnswerAlikeAndMailManagersHourly) {
  TestServer server;
  const std::string generic = server.call("POST", "/main/workspace-access/request",
      json{{"email", "nobody@example.com"}, {"workspaceIdentifier", "No Such Place"}}).json()["message"];
  EXPECT_FALSE(generic.empty());
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  const auto list = std::string("/main/orgs/") + ids::kDemoCo + "/workspace-access-requests";
  // A lowercase name, a slug and a URL ending in the slug all resolve to Demo Co.
  for (const auto& identifier : {"demo co", "demo-co", "https://corvane.example/w/demo-co/"}) {
    SCOPED_TRACE(identifier);
    auto res = server.call("POST", "/main/workspace-access/request",
                           json{{"email", "Kay@Example.com"}, {"workspaceIdentifier", identifier}});
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.json()["message"], generic);
  }
  auto requests = server.call("GET", list, std::nullopt, grace).json()["requests"];
  std::size_t kay = 0;
  for (const auto& r : requests) kay += r["requester_email"] == "kay@example.com";
  EXPECT_EQ(kay, 1u);  // repeats move the one request
  // Ada and Grace manage Demo Co; three requests within the hour mailed each of them once.
  EXPECT_EQ(server.call("GET", "/__test/mail?to=ada@demo.test").json()["mails"].size(), 1u);
  EXPECT_EQ(server.call("GET", "/__test/mail?to=grace@demo.test").json()["mails"].size(), 1u);
  // A malformed requester email is the one input here refused with 400 instead of the generic
  // answer.
  EXPECT_EQ(server.call("POST", "/main/workspace-access/request", json{{"email", "bad"}, {"workspaceIdentifier", "demo-co"}}).status, 400);

  // The demo seed: requests and the mailed invitation.
  std::set<std::string> seeded;
  // Reuses the list fetched above to check the requests that come with the demo data.
  for (const auto& r : requests) seeded.insert(r["requester_email"]);
  EXPECT_TRUE(seeded.count("hedy@example.com") && seeded.count("alan@example.com"));
  EXPECT_EQ(server.call("GET", "/__test/mail?to=newhire@demo.test").json()["mails"].size(), 1u);
  auto invitations = server.call("GET", "/main/invitations", std::nullopt, grace).json()["invitations"];
  std::size_t usable = 0, expired = 0;
  // Counts Demo Co's invitations by whether they have expired.
  for (const auto& i : invitations) (i["isExpired"] ? expired : usable) += 1;
  EXPECT_EQ(usable, 2u);  // newhire and nova
  EXPECT_EQ(expired, 1u);
}

// Writes an invitation whose token_hash column holds a clear token, then seals it as happens at
// startup.
TEST(OrgAdmin, LegacyClearTokensAreSealedAtStart) {
  TestServer server;
  auto& s = server.services();
  auto conn = s.db.lock();
  conn->prepare("INSERT INTO invitations (id, token_hash, org_id, email, created_at, expires_at) "
                "VALUES ('legacy', 'clear-token-from-before', ?, 'old@example.com', 0, 1)")
      .bindAll(ids::kDemoCo)
      .run();
  // After sealing, the invitation is still found by its clear token and its token can be
  // recovered, but no row keeps the clear value in token_hash.
  store::sealLegacyInvitationTokens(*conn, s.invitations);
  auto found = store::findInvitationByToken(*conn, "clear-token-from-before");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, "legacy");
  EXPECT_EQ(store::invitationToken(*conn, s.invitations, "legacy"), std::optional<std::string>("clear-token-from-before"));
  auto st = conn->prepare("SELECT COUNT(*) FROM invitations WHERE token_hash = 'clear-token-from-before'");
  st.step();
  EXPECT_EQ(st.integer(0), 0);
}

// A valid address needs one '@', a non-empty local part and a dotted domain without empty labels;
// spaces and angle brackets are refused.
TEST(OrgAdminRules, EmailShapes) {
  for (const auto* good : {"a@b.co", "first.last+tag@sub.example.org"}) EXPECT_TRUE(main_api::isValidEmail(good)) << good;
  for (const auto* bad : {"", "a", "a@b", "@b.co", "a@.co", "a@b.", "a b@c.de", "a@b@c.de", "a@b..co", "<a@b.co>"}) {
    EXPECT_FALSE(main_api::isValidEmail(bad)) << bad;
  }
}

}  // namespace
}  // namespace corvane::testing
