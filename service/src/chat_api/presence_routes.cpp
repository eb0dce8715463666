#include <set>

#include "auth/bearer.hpp"
#include "chat_api/routes.hpp"
#include "realtime/publish.hpp"
#include "store/profiles.hpp"
#include "util/text.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// The interface asks for at most this many users at once.
constexpr std::size_t kMaxPresenceIds = 250;

// Trimmed, without empty entries or repeats, in the order given.
std::vector<std::string> requestedIds(const json& body) {
  auto it = body.find("userIds");
  if (it == body.end() || !it->is_array()) throw HttpError(400, "userIds must be a list of user ids");
  std::vector<std::string> ids;
  std::set<std::string> seen;
  for (const auto& v : *it) {
    if (!v.is_string()) throw HttpError(400, "userIds must be a list of user ids");
    auto id = util::trimmed(v.get<std::string>());
    if (id.empty() || !seen.insert(id).second) continue;
    if (ids.size() == kMaxPresenceIds) {
      throw HttpError(400, "userIds may name at most " + std::to_string(kMaxPresenceIds) + " users");
    }
    ids.push_back(std::move(id));
  }
  return ids;
}

Response queryPresence(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto orgId = auth::requireBoundOrg(caller, s);
  auto ids = requestedIds(ctx.jsonBody());
  // Presence is shown to the caller's workspace only; other ids get no answer.
  std::vector<std::string> members;
  {
    auto conn = s.db.lock();
    members = store::membersAmong(*conn, orgId, ids);
  }
  json users = json::array();
  for (const auto& entry : realtime::presenceOf(s, members)) {
    users.push_back({{"userId", entry.userId}, {"presence", entry.presence}});
  }
  return Response::json(200, {{"users", users}});
}

}  // namespace

void registerPresenceRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.post("/presence/query", [&s](RequestContext& ctx) { return queryPresence(ctx, s); });
}

}  // namespace corvane::chat_api
