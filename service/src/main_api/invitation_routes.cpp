#include "auth/bearer.hpp"
#include "main_api/routes.hpp"
#include "store/users.hpp"
#include "util/ids.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

constexpr std::int64_t kMillisPerDay = 24LL * 3600 * 1000;

Response pending(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto conn = s.db.lock();
  auto user = store::findUserById(*conn, caller.userId);
  if (!user) throw HttpError(401, "Invalid or expired token");
  auto now = util::nowMillis();
  // Invitations to organizations the user already belongs to are not offered.
  auto st = conn->prepare(
      "SELECT i.token, o.name, TRIM(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, '')), "
      "       i.expires_at "
      "FROM invitations i JOIN organizations o ON o.id = i.org_id "
      "LEFT JOIN users u ON u.id = i.invited_by "
      "WHERE i.email = ? AND i.accepted_at IS NULL AND i.expires_at > ? "
      "  AND NOT EXISTS (SELECT 1 FROM org_members m WHERE m.org_id = i.org_id AND m.user_id = ?) "
      "ORDER BY i.created_at, i.id");
  st.bindAll(user->email, now, user->id);
  json list = json::array();
  while (st.step()) {
    auto left = st.integer(3) - now;
    list.push_back({{"token", st.text(0)},
                    {"organizationName", st.text(1)},
                    {"inviterName", st.text(2)},
                    {"expiresInDays", (left + kMillisPerDay - 1) / kMillisPerDay}});
  }
  return Response::json(200, {{"invitations", list}});
}

}  // namespace

void registerInvitationRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/invitations/pending", [&s](RequestContext& ctx) { return pending(ctx, s); });
}

}  // namespace corvane::main_api
