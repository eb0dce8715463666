/*
 * Shared helpers for the message routes. They resolve the authenticated caller and their bound
 * workspace, pair the caller with the path's channel, and validate text and id fields from JSON
 * bodies. ChannelOp::requireReader only forwards to requireChannelAccess with the caller's
 * workspace and id.
 */
#include "chat_api/message_ops.hpp"

#include "chat_api/messages_post.hpp"
#include "http/message.hpp"
#include "realtime/presence_board.hpp"

namespace corvane::chat_api {

using http::HttpError;

OpCaller opCaller(http::RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto orgId = auth::requireBoundOrg(caller, s);
  return {caller.userId, orgId};
}

ChannelRef ChannelOp::requireReader(db::Connection& conn) const {
  return requireChannelAccess(conn, caller.orgId, caller.userId, channelId);
}

ChannelOp channelOp(http::RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  return {std::move(caller), ctx.param("channelId")};
}

OnlineCheck onlineNow(app::Services& s) {
  // The lambda holds s by reference, so it must not outlive the services object.
  return [&s](const std::string& userId) { return s.presence.presenceOf(userId) == realtime::Presence::Online; };
}

std::string requireMessageText(const nlohmann::json& body) {
  auto it = body.find("text");
  if (it == body.end() || !it->is_string()) throw HttpError(400, "text must be a string");
  const auto& text = it->get_ref<const std::string&>();
  // The limit is in bytes, not characters, and is checked before blankness.
  if (text.size() > kMaxMessageTextBytes) {
    throw HttpError(400, "Message is too long (at most " + std::to_string(kMaxMessageTextBytes) + " bytes)");
  }
  // A body of only ASCII whitespace is refused; any other character counts as text.
  if (text.find_first_not_of(" \t\r\n\f\v") == std::string::npos) {
    throw HttpError(400, "A message needs text");
  }
  return text;
}

std::string requireIdField(const nlohmann::json& body, std::string_view key) {
  auto it = body.find(key);
  std::string id;
  if (it != body.end() && it->is_string()) id = it->get<std::string>();
  // Integer ids become their decimal text, so 42 reads as "42". Any other JSON type leaves id
  // empty, which is a 400.
  if (it != body.end() && it->is_number_integer()) id = std::to_string(it->get<std::int64_t>());
  // Ids over 200 characters are refused with the same message.
  if (id.empty() || id.size() > 200) throw HttpError(400, std::string(key) + " is required");
  return id;
}

}  // namespace corvane::chat_api
