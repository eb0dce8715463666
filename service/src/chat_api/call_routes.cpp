/*
 * HTTP routes for calls. Each handler turns the request context into a CallCaller, calls the
 * matching call_lifecycle function and wraps the returned record as JSON. Starting and joining
 * also return a media token that the service signs for that call, user and kind, valid for six
 * hours from issue. The token is signed only after the lifecycle step has returned, so a failed
 * start or join issues no token.
 */
#include "chat_api/call_lifecycle.hpp"
#include "chat_api/message_ops.hpp"
#include "chat_api/routes.hpp"
#include "http/message.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// Media tokens outlive any call worth having, not the session.
constexpr std::int64_t kMediaTokenSeconds = 6 * 3600;

CallCaller callCaller(RequestContext& ctx, app::Services& s) {
  // Only the user and org ids are kept from the op caller.
  auto caller = opCaller(ctx, s);
  return {caller.userId, caller.orgId};
}

// The service cannot reach the meeting provider; it issues its own token in
// the provider's shape so the interface's flow stays the same.
std::string mediaToken(app::Services& s, const json& call, const std::string& userId) {
  // The expiry passed is an absolute time in epoch seconds. The id and kind are read from the
  // record that the lifecycle step just returned.
  return s.tokens.signCallMedia(call.at("id").get<std::string>(), userId, call.at("kind").get<std::string>(),
                                util::nowSeconds() + kMediaTokenSeconds);
}

std::string requireKind(const json& body) {
  auto it = body.find("kind");
  // A missing or non-string kind gets the same 400 text that startCall gives for an unknown kind,
  // so clients see a single error.
  if (it == body.end() || !it->is_string()) throw HttpError(400, "kind must be \"audio\" or \"video\"");
  return it->get<std::string>();
}

Response startCall(RequestContext& ctx, app::Services& s) {
  auto caller = callCaller(ctx, s);
  auto kind = requireKind(ctx.jsonBody());
  auto call = startCall(s, caller, ctx.param("channelId"), kind);
  auto token = mediaToken(s, call, caller.userId);
  return Response::json(201, {{"call", std::move(call)}, {"authToken", std::move(token)}});
}

Response join(RequestContext& ctx, app::Services& s) {
  auto caller = callCaller(ctx, s);
  auto call = joinCall(s, caller, ctx.param("callId"));
  auto token = mediaToken(s, call, caller.userId);
  return Response::json(200, {{"call", std::move(call)}, {"authToken", std::move(token)}});
}

}  // namespace

void registerCallRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.post("/channels/{channelId}/calls", [&s](RequestContext& ctx) { return startCall(ctx, s); });
  scope.get("/channels/{channelId}/calls/active", [&s](RequestContext& ctx) {
    return Response::json(200, {{"call", activeCallOf(s, callCaller(ctx, s), ctx.param("channelId"))}});
  });
  scope.get("/calls/{callId}", [&s](RequestContext& ctx) {
    return Response::json(200, {{"call", readCall(s, callCaller(ctx, s), ctx.param("callId"))}});
  });
  scope.post("/calls/{callId}/join", [&s](RequestContext& ctx) { return join(ctx, s); });
  // Decline, leave and end return no token. Decline also adds success: true next to the record.
  scope.post("/calls/{callId}/decline", [&s](RequestContext& ctx) {
    return Response::json(200, {{"success", true}, {"call", declineCall(s, callCaller(ctx, s), ctx.param("callId"))}});
  });
  scope.post("/calls/{callId}/leave", [&s](RequestContext& ctx) {
    return Response::json(200, {{"call", leaveCall(s, callCaller(ctx, s), ctx.param("callId"))}});
  });
  scope.post("/calls/{callId}/end", [&s](RequestContext& ctx) {
    return Response::json(200, {{"call", endCall(s, callCaller(ctx, s), ctx.param("callId"))}});
  });
}

}  // namespace corvane::chat_api
