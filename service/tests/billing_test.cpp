// Plans and payments: who may check out and where to, the access answers,
// signed payment events applied once, and the sandbox's round trip.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "billing/webhook_signature.hpp"
#include "support.hpp"
#include "util/ids.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;

// One fixture organization with a token for each of the three roles, so a single test can compare
// what an owner, an admin and a member may do in the same workspace.
struct BillingOrg {
  std::string orgId;
  std::string owner, admin, member;  // tokens bound to the organization
};

// Creates the organization through the test-only fixture route. The three member emails are
// derived from `tag`, and each test here passes its own tag. A null `plan` leaves the workspace
// without a subscription (status "none"), while a plan id such as "team" makes it start out
// "active". An empty `name` becomes "<tag> Pay".
BillingOrg makeOrg(TestServer& server, const std::string& tag, const json& plan = nullptr,
                   const std::string& name = "") {
  json members = json::array({{{"email", tag + "-owner@pay.test"}, {"role", "owner"}},
                              {{"email", tag + "-admin@pay.test"}, {"role", "admin"}},
                              {{"email", tag + "-member@pay.test"}, {"role", "member"}}});
  auto res = server.call("POST", "/__test/fixtures/org",
                         json{{"name", name.empty() ? tag + " Pay" : name}, {"plan", plan}, {"members", members}});
  // This helper returns a value, and gtest's ASSERT macros only work in void functions, so a
  // failed fixture is thrown instead, which fails the test with the response body.
  if (res.status != 200) throw std::runtime_error("fixture failed: " + res.body);
  // The tokens can only be issued once the organization id is known, so they start empty and are
  // filled in below.
  BillingOrg org{res.json()["org"]["id"], {}, {}, {}};
  org.owner = server.tokenFor(tag + "-owner@pay.test", org.orgId);
  org.admin = server.tokenFor(tag + "-admin@pay.test", org.orgId);
  org.member = server.tokenFor(tag + "-member@pay.test", org.orgId);
  return org;
}

std::string origin(TestServer& server) { return "http://127.0.0.1:" + std::to_string(server.port()); }

// Starts a checkout with a return address on the server's own origin, which the service accepts.
// The status is only EXPECTed, so a mismatch is recorded and the caller still gets the parsed
// body.
json checkout(TestServer& server, const std::string& token, const std::string& plan, int expected = 200) {
  auto res = server.call("POST", "/main/billing/checkout",
                         json{{"planId", plan}, {"returnUrl", origin(server) + "/payment-verification"}}, token);
  EXPECT_EQ(res.status, expected) << res.body;
  return res.json();
}

// Yields "" when the response has no `subscriptionStatus`, so a missing field shows up as a failed
// comparison rather than an exception.
std::string status(TestServer& server, const std::string& token) {
  auto res = server.call("GET", "/main/billing/status", std::nullopt, token);
  EXPECT_EQ(res.status, 200) << res.body;
  return res.json().value("subscriptionStatus", "");
}

// Webhook deliveries from the sandbox arrive asynchronously, so this polls up to 100 times, 100 ms
// apart, which is about 10 seconds at most. It stops as soon as the wanted status appears.
// Otherwise it returns the last status seen, so the caller's EXPECT prints the real value.
std::string waitForStatus(TestServer& server, const std::string& token, const std::string& wanted) {
  std::string seen;
  for (int i = 0; i < 100 && seen != wanted; ++i) {
    seen = status(server, token);
    if (seen != wanted) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return seen;
}

// Posts an event the way the payment sender does. The body is dumped once, and that exact text is
// both signed and sent, because the signature covers the id, the timestamp and the raw bytes. By
// default it uses the service's own secret and the current time, so passing only an id and a body
// yields a delivery that passes the signature and clock checks.
HttpResult sendWebhook(TestServer& server, const std::string& id, const json& body,
                       std::optional<std::int64_t> timestamp = std::nullopt, std::string secret = "") {
  if (secret.empty()) secret = server.services().billing.webhookSecret;
  auto ts = timestamp.value_or(util::nowSeconds());
  auto text = body.dump();
  return server.request("POST", "/main/billing/webhook", text,
                        {{"Content-Type", "application/json"},
                         {"webhook-id", id},
                         {"webhook-timestamp", std::to_string(ts)},
                         {"webhook-signature", billing::signWebhook(secret, id, ts, text)}});
}

// The amount of 1200 is the team plan's price. `orgId` is a separate parameter so a test can name
// an organization other than the one that owns the session.
json event(const std::string& type, const std::string& sessionId, const std::string& orgId, const std::string& plan) {
  return {{"type", type},
          {"data", {{"checkoutSessionId", sessionId}, {"orgId", orgId}, {"planId", plan}, {"amount", 1200},
                    {"currency", "USD"}}}};
}

// The call carries no token, so the plans route must answer without a session. The order is fixed:
// the free plan first, then team. Prices are whole cents, since the sandbox shows the 1200 team
// price as "$12.00".
TEST(Billing, PlansNeedNoSessionAndCarryEveryField) {
  TestServer server;
  auto res = server.call("GET", "/main/api/billing/plans");
  ASSERT_EQ(res.status, 200) << res.body;
  auto plans = res.json()["plans"];
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_EQ(plans[0]["id"], "hacker");
  EXPECT_EQ(plans[0]["isFree"], true);
  EXPECT_EQ(plans[0]["price"], 0);
  EXPECT_EQ(plans[1]["id"], "team");
  EXPECT_EQ(plans[1]["price"], 1200);
  EXPECT_EQ(plans[1]["originalPrice"], 1500);
  EXPECT_EQ(plans[1]["isPopular"], true);
  EXPECT_EQ(plans[2]["price"], 2900);
  for (const auto& p : plans) {
    // Free and paid plans alike must carry every descriptive field, so the interface can render
    // any plan from the same keys.
    for (const char* key : {"name", "description", "currency", "memberLimit", "storageLimit", "historyLimit", "features"}) {
      EXPECT_TRUE(p.contains(key)) << p["id"] << " lacks " << key;
    }
  }
}

// Without a plan, owners and admins are let in but told to choose one, while members are kept out.
// Once the workspace has a plan, a member is let in and nothing asks for a plan choice.
TEST(Billing, AccessAnswersByRole) {
  TestServer server;
  auto none = makeOrg(server, "acc");
  auto paid = makeOrg(server, "accpaid", "team");
  struct Case {
    const char* name;
    std::string token;
    bool allowed;
    bool requiresPlan;
  };
  for (const auto& c : std::vector<Case>{{"owner without a plan", none.owner, true, true},
                                         {"admin without a plan", none.admin, true, true},
                                         {"member without a plan", none.member, false, true},
                                         {"member with a plan", paid.member, true, false}}) {
    SCOPED_TRACE(c.name);
    auto res = server.call("GET", "/main/billing/access", std::nullopt, c.token);
    ASSERT_EQ(res.status, 200);
    EXPECT_EQ(res.json()["allowed"], c.allowed);
    EXPECT_EQ(res.json()["requiresPlanSelection"], c.requiresPlan);
  }
}

TEST(Billing, CheckoutRefusals) {
  TestServer server;
  auto org = makeOrg(server, "ref", "team");
  auto call = [&](const std::string& token, const std::string& plan, const std::string& returnUrl) {
    return server.call("POST", "/main/billing/checkout", json{{"planId", plan}, {"returnUrl", returnUrl}}, token);
  };
  const auto home = origin(server) + "/payment-verification";
  struct Case {
    const char* name;
    std::string token, plan, returnUrl;
    int status;
  };
  // The expected codes are: 403 for a member, 401 without a session, 400 for an unknown plan or an
  // unacceptable return address, and 409 for re-buying the active plan. "credentials before a
  // foreign host" puts the server origin in the user-info part, so the real host is the one after
  // '@'. Only the desktop app's custom scheme is accepted outside the server origin.
  for (const auto& c : std::vector<Case>{
           {"member", org.member, "business", home, 403},
           {"no session", "", "business", home, 401},
           {"unknown plan", org.owner, "platinum", home, 400},
           {"foreign return address", org.owner, "business", "https://evil.example/payment-verification", 400},
           {"credentials before a foreign host", org.owner, "business", origin(server) + "@evil.example/x", 400},
           {"relative return address", org.owner, "business", "/payment-verification", 400},
           {"script address", org.owner, "business", "javascript:alert(1)", 400},
           {"the plan already active", org.admin, "team", home, 409},
           {"the desktop interface may return", org.admin, "business", "corvane://app/payment-verification", 200},
       }) {
    SCOPED_TRACE(c.name);
    auto res = call(c.token, c.plan, c.returnUrl);
    EXPECT_EQ(res.status, c.status) << res.body;
    // Every refusal must explain itself in an `error` field.
    if (c.status >= 400) {
      EXPECT_TRUE(res.json().contains("error"));
    }
  }
  // The desktop-scheme case is the one accepted checkout. It leaves the status "pending" even
  // though the team plan stays in place, and a plain member can read that status.
  EXPECT_EQ(status(server, org.member), "pending");
}

// The free plan needs no provider session. Its `checkoutUrl` is simply the return address, and the
// plan is active at once for every member. A paid plan gets a session whose URL is the local
// sandbox page, and it stays "pending" until an event settles it.
TEST(Billing, FreePlanAppliesAtOnceAndPaidCheckoutPointsAtTheSandbox) {
  TestServer server;
  auto org = makeOrg(server, "free");
  EXPECT_EQ(status(server, org.owner), "none");
  auto free = checkout(server, org.owner, "hacker");
  EXPECT_EQ(free["isFree"], true);
  EXPECT_EQ(free["checkoutUrl"], origin(server) + "/payment-verification");
  EXPECT_EQ(status(server, org.member), "active");
  auto access = server.call("GET", "/main/billing/access", std::nullopt, org.member).json();
  EXPECT_EQ(access["allowed"], true);
  EXPECT_EQ(access["requiresPlanSelection"], false);
  // The free plan has nothing to manage at the provider.
  EXPECT_EQ(server.call("GET", "/main/billing/portal", std::nullopt, org.owner).status, 409);

  // A paid checkout is still allowed after the free plan was applied.
  auto paid = checkout(server, org.owner, "team");
  EXPECT_EQ(paid["isFree"], false);
  const std::string sessionId = paid["sessionId"];
  EXPECT_EQ(paid["checkoutUrl"], origin(server) + "/payments-sandbox/checkout/" + sessionId);
  EXPECT_EQ(status(server, org.owner), "pending");
}

// Each case has its own event id, so no delivery can be passed off as a duplicate of an earlier
// one. Bad or absent signatures give 401, and timestamps outside the window give 400. The only
// valid case comes last, so the "pending" check before each case shows that none of the refused
// deliveries changed the checkout.
TEST(Billing, WebhookSignaturesAndClock) {
  TestServer server;
  auto org = makeOrg(server, "sig");
  const std::string sessionId = checkout(server, org.owner, "team")["sessionId"];
  auto body = event("payment.cancelled", sessionId, org.orgId, "team");
  const auto now = util::nowSeconds();
  const auto& secret = server.services().billing.webhookSecret;
  auto signedHeaders = [&](const std::string& id, std::int64_t ts, const std::string& text, const std::string& key) {
    return std::map<std::string, std::string>{{"Content-Type", "application/json"},
                                              {"webhook-id", id},
                                              {"webhook-timestamp", std::to_string(ts)},
                                              {"webhook-signature", billing::signWebhook(key, id, ts, text)}};
  };
  struct Case {
    const char* name;
    std::map<std::string, std::string> headers;
    std::string body;
    int status;
  };
  auto text = body.dump();
  // The headers are built fully signed first and then lose only the signature header, so that is
  // the only thing wrong with this request.
  auto missing = signedHeaders("e-missing", now, text, secret);
  missing.erase("webhook-signature");
  // "changed body" signs the cancelled event but sends a succeeded one. Accepting it would
  // activate the plan, so the refusal proves the signature covers the body.
  std::vector<Case> cases{
      {"other secret", signedHeaders("e-other", now, text, "not-the-secret-at-all"), text, 401},
      {"changed body", signedHeaders("e-body", now, text, secret),
       event("payment.succeeded", sessionId, org.orgId, "team").dump(), 401},
      {"missing signature", missing, text, 401},
      {"stale timestamp", signedHeaders("e-stale", now - 400, text, secret), text, 400},
      {"future timestamp", signedHeaders("e-future", now + 400, text, secret), text, 400},
      {"valid", signedHeaders("e-valid", now, text, secret), text, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing refused so far has touched the checkout.
    EXPECT_EQ(status(server, org.owner), "pending");
    auto res = server.request("POST", "/main/billing/webhook", c.body, c.headers);
    EXPECT_EQ(res.status, c.status) << res.body;
  }
  // The one accepted delivery is a `payment.cancelled` event, so the checkout ends cancelled.
  EXPECT_EQ(status(server, org.owner), "payment_cancelled");
}

// Repeats are told apart in two ways. The same event id is recognised as a duplicate, and a new id
// for a checkout that has already settled is received but not applied. Both are answered with 200.
TEST(Billing, AnEventIdIsAppliedOnceAndAFinishedCheckoutStaysFinished) {
  TestServer server;
  auto org = makeOrg(server, "dup");
  const std::string sessionId = checkout(server, org.owner, "team")["sessionId"];

  auto first = sendWebhook(server, "evt-1", event("payment.succeeded", sessionId, org.orgId, "team"));
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.json()["applied"], true);
  EXPECT_EQ(status(server, org.owner), "active");

  // The same id again, even with another outcome: acknowledged, ignored.
  auto repeat = sendWebhook(server, "evt-1", event("payment.failed", sessionId, org.orgId, "team"));
  EXPECT_EQ(repeat.status, 200);
  // The repeat carries `payment.failed`, yet the status stays "active", so the repeated id is
  // ignored regardless of its content.
  EXPECT_EQ(repeat.json()["duplicate"], true);
  // A new event for the finished checkout changes nothing either.
  auto late = sendWebhook(server, "evt-2", event("payment.failed", sessionId, org.orgId, "team"));
  EXPECT_EQ(late.status, 200);
  // The answer is 200 with `applied` false: the delivery is taken in, but a finished checkout
  // keeps its outcome.
  EXPECT_EQ(late.json()["applied"], false);
  EXPECT_EQ(status(server, org.owner), "active");
  auto access = server.call("GET", "/main/billing/access", std::nullopt, org.member).json();
  EXPECT_EQ(access["allowed"], true);

  // An event naming another organization than the checkout's is not applied.
  auto other = makeOrg(server, "dup2");
  const std::string otherSession = checkout(server, other.owner, "business")["sessionId"];
  // The session belongs to `other`, but the event names `org`. The mismatch stops the event from
  // being applied, and the other workspace's checkout stays pending.
  auto forged = sendWebhook(server, "evt-3", event("payment.succeeded", otherSession, org.orgId, "business"));
  EXPECT_EQ(forged.json()["applied"], false);
  EXPECT_EQ(status(server, other.owner), "pending");
}

// Runs the whole path through the sandbox. Its page shows the escaped workspace name and the
// price, and the pay form redirects back to the return address. Its webhook is delivered with one
// injected 503, so the status turns active only after the retry.
TEST(Billing, SandboxPaymentRoundTripWithRetriedDelivery) {
  TestServer server;
  // The name contains markup and an ampersand, to check that the sandbox page escapes it.
  auto org = makeOrg(server, "sbx", nullptr, "<b>Sandbox</b> & Co");
  auto paid = checkout(server, org.owner, "team");
  const std::string path = "/payments-sandbox/checkout/" + std::string(paid["sessionId"]);

  auto page = server.request("GET", path);
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("&lt;b&gt;Sandbox&lt;/b&gt; &amp; Co"), std::string::npos);
  EXPECT_EQ(page.body.find("<b>Sandbox</b>"), std::string::npos);
  EXPECT_NE(page.body.find("Pay $12.00"), std::string::npos);
  EXPECT_NE(page.body.find("Decline payment"), std::string::npos);

  // The first delivery is refused; the sender tries again a second later.
  ASSERT_EQ(server.call("POST", "/__test/faults", json{{"path", "/main/billing/webhook"}, {"status", 503}, {"count", 1}}).status,
            200);
  // The pay form is posted form-encoded, as a browser submits it.
  const std::map<std::string, std::string> form{{"Content-Type", "application/x-www-form-urlencoded"}};
  auto pay = server.request("POST", path, "outcome=succeeded", form);
  // A 303 sends the browser back to the return address. The webhook comes separately, so the
  // status is checked afterwards rather than taken from this response.
  ASSERT_EQ(pay.status, 303);
  EXPECT_EQ(pay.header("location"), origin(server) + "/payment-verification");
  // Right after the redirect the first delivery has been refused with 503, so nothing is applied
  // yet.
  EXPECT_EQ(status(server, org.owner), "pending");
  EXPECT_EQ(waitForStatus(server, org.owner, "active"), "active");

  // Settled once: a later choice only shows the state.
  auto again = server.request("POST", path, "outcome=failed", form);
  // A second choice on a settled session gets a 200 page showing the outcome, not another
  // redirect.
  EXPECT_EQ(again.status, 200);
  EXPECT_NE(again.body.find("Payment succeeded"), std::string::npos);
  // This gives any delivery caused by the second post time to arrive, so the following check would
  // catch a late change.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(status(server, org.owner), "active");

  // The portal needs a paid plan and an admin or owner; a member gets 403.
  auto portal = server.call("GET", "/main/billing/portal", std::nullopt, org.admin);
  ASSERT_EQ(portal.status, 200) << portal.body;
  EXPECT_EQ(server.call("GET", "/main/billing/portal", std::nullopt, org.member).status, 403);
  std::string portalUrl = portal.json()["portalUrl"];
  // `portalUrl` is absolute on the server origin, so the origin is stripped to request just the
  // path.
  auto portalPage = server.request("GET", portalUrl.substr(origin(server).size()));
  EXPECT_EQ(portalPage.status, 200);
  EXPECT_NE(portalPage.body.find("$12.00"), std::string::npos);
}

// The workspace already pays for team and tries to move to business. The declined sandbox payment
// is reported as "payment_failed", while the member keeps access under the existing plan.
TEST(Billing, ADeclinedCheckoutIsReportedEvenForAPayingWorkspace) {
  TestServer server;
  auto org = makeOrg(server, "decl", "team");
  EXPECT_EQ(status(server, org.owner), "active");
  auto paid = checkout(server, org.owner, "business");
  auto pay = server.request("POST", "/payments-sandbox/checkout/" + std::string(paid["sessionId"]), "outcome=failed",
                            {{"Content-Type", "application/x-www-form-urlencoded"}});
  ASSERT_EQ(pay.status, 303);
  EXPECT_EQ(waitForStatus(server, org.owner, "payment_failed"), "payment_failed");
  // The workspace keeps the plan it had.
  auto access = server.call("GET", "/main/billing/access", std::nullopt, org.member).json();
  EXPECT_EQ(access["allowed"], true);
}

TEST(Billing, WebhookSecretIsKeptPrivateInTheDataFolder) {
  // The test is skipped when this variable is set, because the skip message says the secret then
  // comes from the environment.
  if (std::getenv("CORVANE_PAYMENT_WEBHOOK_SECRET")) GTEST_SKIP() << "secret comes from the environment";
  TestServer server;
  auto file = server.dataDir() / "payment-webhook-secret";
  ASSERT_TRUE(std::filesystem::exists(file));
  auto perms = std::filesystem::status(file).permissions();
  // Masking with `perms::all` drops the special bits and requires exactly owner read/write, i.e.
  // 0600.
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_GE(server.services().billing.webhookSecret.size(), 32u);
}

// `verifyWebhook` is called directly with a fixed `now`, so the results do not depend on the
// clock. An absent header is passed as nullopt and yields `MissingHeader`. A timestamp that does
// not parse yields `BadTimestamp`.
TEST(Billing, SignatureCheckTable) {
  const std::string secret = "whsec-test-secret-value";
  const std::int64_t now = 1'700'000'000;
  auto sig = billing::signWebhook(secret, "id1", now, "{}");
  struct Case {
    const char* name;
    std::optional<std::string> id, ts, signature;
    std::string body;
    billing::WebhookCheck expected;
  };
  for (const auto& c : std::vector<Case>{
           {"valid", "id1", std::to_string(now), sig, "{}", billing::WebhookCheck::Valid},
           {"one of several", "id1", std::to_string(now), "v1,AAAA " + sig, "{}", billing::WebhookCheck::Valid},
           {"other id", "id2", std::to_string(now), sig, "{}", billing::WebhookCheck::BadSignature},
           {"changed body", "id1", std::to_string(now), sig, "{ }", billing::WebhookCheck::BadSignature},
           {"no id", std::nullopt, std::to_string(now), sig, "{}", billing::WebhookCheck::MissingHeader},
           {"no timestamp", "id1", std::nullopt, sig, "{}", billing::WebhookCheck::MissingHeader},
           {"text timestamp", "id1", "soon", sig, "{}", billing::WebhookCheck::BadTimestamp},
       }) {
    SCOPED_TRACE(c.name);
    // The view points into the case's own string, which lives for the whole loop iteration, so it
    // stays valid during the check.
    auto view = [](const std::optional<std::string>& s) {
      return s ? std::optional<std::string_view>(*s) : std::nullopt;
    };
    EXPECT_EQ(billing::verifyWebhook(secret, view(c.id), view(c.ts), view(c.signature), c.body, now), c.expected);
  }
  // With the same signature, a timestamp 300 seconds old still passes and 301 is `Stale`, so the
  // tolerance is 300 seconds inclusive.
  EXPECT_EQ(billing::verifyWebhook(secret, "id1", std::to_string(now), sig, "{}", now + 300),
            billing::WebhookCheck::Valid);
  EXPECT_EQ(billing::verifyWebhook(secret, "id1", std::to_string(now), sig, "{}", now + 301),
            billing::WebhookCheck::Stale);
}

}  // namespace
}  // namespace corvane::testing
