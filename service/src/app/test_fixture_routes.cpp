// Test-only routes of the organization administration: the outbox and
// organizations made to order. Registered only with --fault-injection.
#include "app/test_routes.hpp"
#include "auth/password.hpp"
#include "http/json_input.hpp"
#include "main_api/workspace_setup.hpp"
#include "store/memberships.hpp"
#include "store/org_fixtures.hpp"
#include "store/org_settings.hpp"
#include "store/orgs.hpp"
#include "store/users.hpp"
#include "util/ids.hpp"

namespace corvane::app {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// One validated entry of the request's "members" list: the email is already normalized, the role
// defaults to "member" and each name defaults to an empty string.
struct FixtureMember {
  std::string email;
  std::string role;
  std::string firstName;
  std::string lastName;
};

// Answers 400 when "members" is missing, is not an array or is empty, when an entry is not an
// object, or when a role is not owner, admin or member; requireString also fails an entry without
// an email. Duplicate emails pass here and are caught while the members are added.
std::vector<FixtureMember> fixtureMembers(const json& body) {
  auto it = body.find("members");
  if (it == body.end() || !it->is_array() || it->empty()) throw HttpError(400, "members must be a non-empty list");
  std::vector<FixtureMember> out;
  for (const auto& m : *it) {
    if (!m.is_object()) throw HttpError(400, "each member must be an object");
    FixtureMember member{store::normalizeEmail(http::requireString(m, "email")),
                         http::optionalString(m, "role").value_or("member"),
                         http::optionalString(m, "firstName").value_or(""),
                         http::optionalString(m, "lastName").value_or("")};
    if (member.role != "owner" && member.role != "admin" && member.role != "member") {
      throw HttpError(400, "role must be owner, admin or member");
    }
    out.push_back(std::move(member));
  }
  return out;
}

Response mail(RequestContext& ctx, Services& s) {
  // A missing "to" is normalized from an empty string, and the result goes to the outbox as the
  // filter.
  auto to = store::normalizeEmail(ctx.query("to").value_or(""));
  json list = json::array();
  for (const auto& m : s.outbox.list(to)) {
    list.push_back({{"to", m.to}, {"subject", m.subject}, {"date", m.date}, {"body", m.body}, {"file", m.file}});
  }
  return Response::json(200, {{"mails", list}});
}

Response fixtureOrg(RequestContext& ctx, Services& s, const std::string& password) {
  const auto& body = ctx.jsonBody();
  auto name = http::requireString(body, "name");
  std::optional<std::string> plan = "team";
  // An absent "plan" keeps "team", and a string replaces it; any other value, null included,
  // stores no plan.
  if (auto it = body.find("plan"); it != body.end()) plan = it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
  auto members = fixtureMembers(body);

  bool anyNew = false;
  {
    auto conn = s.db.lock();
    // This first pass only learns whether some account must be created. It takes the lock briefly,
    // and the || stops the lookups at the first missing email.
    for (const auto& m : members) anyNew = anyNew || !store::findUserByEmail(*conn, m.email);
  }
  // Hashing is slow; only when an account is missing, and outside the lock.
  auto hash = anyNew ? auth::hashPassword(password) : std::string();

  // The organization row, the members and both channels are written under one lock and one
  // transaction. Because commit() comes last, a throw such as the duplicate check leaves it
  // uncommitted.
  auto conn = s.db.lock();
  db::Transaction tx(*conn);
  auto now = util::nowMillis();
  auto orgId = util::newId();
  store::insertReadyOrganization(*conn, orgId, name, plan, now);
  json answerMembers = json::array();
  std::vector<std::string> everyone;
  std::vector<std::string> managers;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const auto& m = members[i];
    auto user = store::findUserByEmail(*conn, m.email);
    if (!user) {
      // Every account created here gets the same hash of the route's password; accounts that
      // already exist keep their own.
      user = store::User{util::newId(), m.email, hash, m.firstName, m.lastName, now};
      store::insertUser(*conn, *user);
    }
    // Two entries whose emails normalize alike resolve to the same user, so the second finds a
    // membership and the whole request fails with 400.
    if (store::findMember(*conn, orgId, user->id)) throw HttpError(400, "a member is listed twice");
    // Adding the list index gives members distinct join times in list order: at now=1000, three
    // members join at 1000, 1001 and 1002.
    store::addMember(*conn, orgId, user->id, m.role, now + static_cast<std::int64_t>(i));
    everyone.push_back(user->id);
    // Owners and admins become "leadership"'s only members, while "general" gets everyone.
    if (m.role != "member") managers.push_back(user->id);
    answerMembers.push_back({{"id", user->id}, {"email", m.email}, {"role", m.role}});
  }
  auto general = store::insertFixtureChannel(*conn, orgId, "general", true, everyone, now);
  auto leadership = store::insertFixtureChannel(*conn, orgId, "leadership", false, managers, now);
  store::backfillSlugs(*conn);
  // The organization is read back before commit, inside the same transaction.
  auto org = store::findOrganization(*conn, orgId);
  tx.commit();
  return Response::json(200, {{"org", store::organizationJson(*org)},
                              {"members", answerMembers},
                              {"channels", {{{"id", general}, {"name", "general"}}, {{"id", leadership}, {"name", "leadership"}}}}});
}

}  // namespace

// The password is captured by copy, so the caller's string may go away, but the Services must
// outlive the router.
void registerTestFixtureRoutes(http::Router& router, Services& s, const std::string& password) {
  router.add(http::Method::Get, "/__test/mail", [&s](RequestContext& ctx) { return mail(ctx, s); });
  router.add(http::Method::Post, "/__test/fixtures/org",
             [&s, password](RequestContext& ctx) { return fixtureOrg(ctx, s, password); });
  // {"count": n}: the next n organization setups stop half-way ("pending").
  router.add(http::Method::Post, "/__test/fail-workspace-setup", [](RequestContext& ctx) {
    main_api::failNextWorkspaceSetups(static_cast<int>(http::requireInt(ctx.jsonBody(), "count")));
    return Response::empty(204);
  });
}

}  // namespace corvane::app
