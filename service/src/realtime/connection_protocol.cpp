/*
 * Gives the client's JSON frames and the hub's session events their meaning for one socket.
 * handleFrame() parses a frame and dispatches it by type, and only "auth" is accepted before
 * identity_ is set. Authentication reuses the HTTP bearer check, verifies workspace membership,
 * subscribes the socket to its user and workspace topics, and sends the initial unread counts.
 * Joins and read marks go through readableChannel(), which checks channel access in the store.
 * Session events reach control(), which posts them onto the socket's executor, and they end in
 * closeWith() with one of two close codes when they concern this session.
 */
#include <spdlog/spdlog.h>

#include <algorithm>
#include <boost/asio/post.hpp>
#include <chrono>

#include "app/services.hpp"
#include "auth/bearer.hpp"
#include "realtime/connection.hpp"
#include "realtime/hub.hpp"
#include "realtime/revocation.hpp"
#include "store/channel_access.hpp"
#include "store/channels.hpp"
#include "store/orgs.hpp"
#include "store/profiles.hpp"
#include "store/read_state.hpp"
#include "store/users.hpp"

// What the client's frames and the session events mean for one socket.

namespace corvane::realtime {

namespace net = boost::asio;
using nlohmann::json;

namespace {

// Both codes lie in the 4000-4999 range that the WebSocket protocol leaves to applications.
constexpr std::uint16_t kSessionInvalidated = 4001;
constexpr std::uint16_t kAccessRevoked = 4003;

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The bearer step of the HTTP routes, for a token sent in a frame.
std::optional<auth::Caller> verify(app::Services& s, const std::string& token) {
  // A synthetic GET that carries the token in an Authorization header, so a frame token passes the
  // same checks an HTTP route applies.
  auto req = http::Request::make(http::Method::Get, "/chat/ws", {}, {{"authorization", "Bearer " + token}});
  try {
    return auth::authenticate(req, s);
  } catch (const http::HttpError&) {
    // Only HttpError means a refused token; any other exception reaches handleFrame's catch and
    // becomes an internal error reply.
    return std::nullopt;
  }
}

std::optional<std::string> stringField(const json& msg, const char* name) {
  auto it = msg.find(name);
  // An empty string counts as absent, so callers never see an empty id or token.
  if (it == msg.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::int64_t> integerField(const json& msg, const char* name) {
  auto it = msg.find(name);
  if (it == msg.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  // A finite float within range is truncated toward zero, so 12.7 becomes 12; a string such as
  // "12" gives none.
  if (it->is_number_float()) {
    double v = it->get<double>();
    if (v != v || v > 9.0e15 || v < -9.0e15) return std::nullopt;  // NaN or beyond exact integers
    return static_cast<std::int64_t>(v);
  }
  return std::nullopt;
}

}  // namespace

// ---- frames from the client ----

void Connection::handleFrame(const std::string& text) {
  // Parses without exceptions: invalid JSON yields a discarded value instead of throwing.
  json msg = json::parse(text, nullptr, false);
  if (msg.is_discarded() || !msg.is_object() || !msg.contains("type") || !msg["type"].is_string()) {
    return sendError("Malformed message");
  }
  const auto& type = msg["type"].get_ref<const std::string&>();
  try {
    if (type == "auth") return handleAuth(msg);
    if (!identity_) return sendError("Not authenticated");
    if (type == "join") return handleJoin(msg);
    if (type == "mark-read") return handleMarkRead(msg);
    if (type == "presence-heartbeat") return handleHeartbeat(msg);
    sendError("Unknown message type");
  } catch (const std::exception& e) {
    spdlog::error("realtime: handling {} failed: {}", type, e.what());
    sendError("Internal server error");
  }
}

void Connection::handleAuth(const json& msg) {
  auto hub = hub_.lock();
  if (!hub) return abort();
  auto& s = hub->services();
  auto token = stringField(msg, "token");
  if (identity_) {
    // A repeated auth with the same token is acknowledged without the identity fields; any other
    // token is refused.
    if (token && *token == identity_->token) return sendJson({{"type", "authenticated"}});
    return sendError("Already authenticated");
  }
  auto caller = token ? verify(s, *token) : std::nullopt;
  // A missing or refused token closes the socket rather than only answering with an error.
  if (!caller) return closeWith(kSessionInvalidated, "Session invalidated");
  if (caller->orgId) {
    bool member = false;
    {
      // The database lock is held only for the membership query and is released at the end of the
      // block.
      auto conn = s.db.lock();
      member = store::memberRole(*conn, *caller->orgId, caller->userId).has_value();
    }
    if (!member) {
      sendJson(workspaceAccessRevokedEvent(s, *caller->orgId, caller->userId));
      return closeWith(kAccessRevoked, "Workspace access revoked");
    }
  }
  identity_ = Identity{*token, caller->userId, caller->jti, caller->orgId};
  authTimer_.cancel();
  // Attached before the final checks below, so an invalidation or revocation published from now on
  // reaches this socket through the user topic.
  hub->attach(events::userTopic(caller->userId), shared_from_this());
  if (caller->orgId) hub->attach(events::orgTopic(*caller->orgId), shared_from_this());

  json unread = json::array();
  bool stillMember = true;
  {
    auto conn = s.db.lock();
    // A logout or a lost workspace between the checks above and subscribing
    // to the user's topic would otherwise go unnoticed.
    if (store::isTokenRevoked(*conn, caller->jti)) {
      return closeWith(kSessionInvalidated, "Session invalidated");
    }
    if (caller->orgId) stillMember = store::memberRole(*conn, *caller->orgId, caller->userId).has_value();
    if (auto tz = stringField(msg, "timezone")) store::rememberTimezone(*conn, caller->userId, *tz);
    if (caller->orgId && stillMember) {
      for (const auto& c : store::visibleChannels(*conn, *caller->orgId, caller->userId)) {
        // A channel with no messages has a null last_message_seq, which is reported as 0.
        unread.push_back({{"channelId", c["id"]},
                          {"unreadCount", c["unread_count"]},
                          {"lastMessageSeq", c["last_message_seq"].is_null() ? json(0) : c["last_message_seq"]}});
      }
    }
  }
  // revokeAccess needs the org id, and it exists here because stillMember can only be false when
  // the session has one.
  if (!stillMember) return revokeAccess();
  sendJson({{"type", "authenticated"}, {"userId", caller->userId},
            {"orgId", caller->orgId ? json(*caller->orgId) : json(nullptr)}});
  if (caller->orgId) sendJson({{"type", "unread-count-batch"}, {"updates", unread}});
  // Presence is recorded last, after the client has been told it is authenticated.
  hub->socketAuthenticated(caller->userId, id_);
}

std::optional<std::string> Connection::readableChannel(const json& msg) {
  auto channelId = stringField(msg, "channelId");
  if (!channelId) {
    sendError("channelId is required");
    return std::nullopt;
  }
  auto hub = hub_.lock();
  if (!hub) {
    abort();
    return std::nullopt;
  }
  auto& s = hub->services();
  if (!identity_->orgId) {
    sendError("No workspace selected for this session", channelId);
    return std::nullopt;
  }
  store::AccessCheck check;
  {
    auto conn = s.db.lock();
    check = store::checkChannelAccess(*conn, *identity_->orgId, identity_->userId, *channelId);
  }
  // The user is no longer in the workspace at all, so the whole session loses access, not just
  // this channel.
  if (check.verdict == store::ChannelAccess::NotInWorkspace) {
    revokeAccess();
    return std::nullopt;
  }
  if (check.verdict != store::ChannelAccess::Granted) {
    // One answer for unknown and forbidden channels: ids are not probed.
    sendError("Channel not found or access denied", channelId);
    return std::nullopt;
  }
  return channelId;
}

void Connection::handleJoin(const json& msg) {
  auto hub = hub_.lock();
  if (!hub) return abort();
  // Like every HTTP request: the session may have expired or ended meanwhile.
  if (!verify(hub->services(), identity_->token)) return closeWith(kSessionInvalidated, "Session invalidated");
  // A revocation racing this join must not leave a subscription behind: the
  // socket is attached only when no revocation for its user came between the
  // check and the attach; otherwise the check runs again.
  const auto userTopic = events::userTopic(identity_->userId);
  // Example: epoch 2 is read, a revocation bumps it to 3 during the access check,
  // attachUnlessRevoked refuses, and the loop checks access again. Three lost races end in the
  // generic denial.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto epoch = hub->revocationEpoch(userTopic);
    auto channelId = readableChannel(msg);
    // readableChannel has already answered the client or closed the socket.
    if (!channelId) return;
    if (hub->attachUnlessRevoked(events::channelTopic(*channelId), shared_from_this(), userTopic, epoch)) {
      return sendJson({{"type", "joined"}, {"channelId", *channelId}});
    }
  }
  sendError("Channel not found or access denied", stringField(msg, "channelId"));
}

void Connection::handleMarkRead(const json& msg) {
  auto hub = hub_.lock();
  if (!hub) return abort();
  auto channelId = readableChannel(msg);
  if (!channelId) return;
  auto seq = integerField(msg, "lastReadSeq");
  // A negative sequence is raised to 0; a missing one is passed on as none.
  if (seq && *seq < 0) seq = 0;
  // A client clock ahead of ours must not mark unseen messages read.
  std::int64_t now = nowMs();
  // A missing timestamp takes the server's time, and any value is limited to 0..now: a client
  // sending now+60000 is treated as now, and a negative value as 0.
  std::int64_t timestamp = std::clamp<std::int64_t>(integerField(msg, "timestamp").value_or(now), 0, now);
  store::ReadPosition pos;
  {
    auto conn = hub->services().db.lock();
    // The store returns the resulting unread count and read position for the acknowledgement
    // below. This socket gets no direct reply; it receives the ack through its own user-topic
    // subscription.
    pos = store::markRead(*conn, *channelId, identity_->userId, seq, timestamp);
  }
  // Through the user's topic, so the user's other devices clear the badge too.
  hub->services().bus.publish(events::userTopic(identity_->userId),
                              {{"type", "mark-read-ack"},
                               {"channelId", *channelId},
                               {"unreadCount", pos.unreadCount},
                               {"lastReadSeq", pos.lastReadSeq}});
}

void Connection::handleHeartbeat(const json& msg) {
  auto hub = hub_.lock();
  if (!hub) return abort();
  auto state = stringField(msg, "state");
  // No state, or one that heartbeatState rejects, gets the error reply.
  auto presence = state ? heartbeatState(*state) : std::nullopt;
  if (!presence) return sendError("state must be \"online\" or \"away\"");
  hub->heartbeat(identity_->userId, id_, *presence);
}

// ---- events about the session ----

void Connection::control(std::shared_ptr<const json> event) {
  net::post(ws_.get_executor(), [self = shared_from_this(), event = std::move(event)] {
    // Events for sockets that are closing or not yet authenticated are dropped.
    if (self->closing_ || !self->identity_) return;
    try {
      self->handleControl(*event);
    } catch (const std::exception& e) {
      spdlog::warn("realtime: session event failed: {}", e.what());
    }
  });
}

void Connection::handleControl(const json& event) {
  const auto type = event.value("type", "");
  if (type == "session-invalidated") {
    // Logout revokes one token; the user's other sessions stay open.
    auto jti = event.find("jti");
    // An event without a string jti ends every socket that receives it; one with a jti ends only
    // the socket holding that token.
    if (jti == event.end() || !jti->is_string() || *jti == identity_->jti) {
      closeWith(kSessionInvalidated, "Session invalidated");
    }
  } else if (type == "workspace-access-revoked") {
    auto org = event.find("orgId");
    // Only a socket bound to the named workspace reacts: it forwards the event, then closes.
    if (identity_->orgId && org != event.end() && org->is_string() && *org == *identity_->orgId) {
      sendJson(event);
      closeWith(kAccessRevoked, "Workspace access revoked");
    }
  }
}

void Connection::revokeAccess() {
  auto hub = hub_.lock();
  if (!hub) return abort();
  // Dereferences identity_->orgId. Both callers reach this only with an authenticated session that
  // has a workspace.
  sendJson(workspaceAccessRevokedEvent(hub->services(), *identity_->orgId, identity_->userId));
  closeWith(kAccessRevoked, "Workspace access revoked");
}

}  // namespace corvane::realtime
