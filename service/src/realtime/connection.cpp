#include "realtime/connection.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>

#include "app/services.hpp"
#include "auth/bearer.hpp"
#include "realtime/hub.hpp"
#include "realtime/read_state.hpp"
#include "realtime/revocation.hpp"
#include "store/channels.hpp"
#include "store/orgs.hpp"
#include "store/users.hpp"

namespace corvane::realtime {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;
namespace websocket = boost::beast::websocket;
using nlohmann::json;

namespace {

constexpr std::uint16_t kSessionInvalidated = 4001;
constexpr std::uint16_t kAccessRevoked = 4003;

void fail(beast::error_code ec, const char* what) {
  if (ec == net::error::operation_aborted || ec == websocket::error::closed ||
      ec == beast::error::timeout || ec == net::error::eof || ec == net::error::connection_reset ||
      ec == net::error::broken_pipe) {
    spdlog::debug("realtime {}: {}", what, ec.message());
    return;
  }
  spdlog::warn("realtime {}: {}", what, ec.message());
}

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The bearer step of the HTTP routes, for a token sent in a frame.
std::optional<auth::Caller> verify(app::Services& s, const std::string& token) {
  auto req = http::Request::make(http::Method::Get, "/chat/ws", {}, {{"authorization", "Bearer " + token}});
  try {
    return auth::authenticate(req, s);
  } catch (const http::HttpError&) {
    return std::nullopt;
  }
}

std::optional<std::string> stringField(const json& msg, const char* name) {
  auto it = msg.find(name);
  if (it == msg.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::int64_t> integerField(const json& msg, const char* name) {
  auto it = msg.find(name);
  if (it == msg.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) {
    double v = it->get<double>();
    if (v != v || v > 9.0e15 || v < -9.0e15) return std::nullopt;  // NaN or beyond exact integers
    return static_cast<std::int64_t>(v);
  }
  return std::nullopt;
}

}  // namespace

Connection::Connection(net::ip::tcp::socket socket, std::weak_ptr<Hub> hub, std::uint64_t id)
    : ws_(std::move(socket)), authTimer_(ws_.get_executor()), hub_(std::move(hub)), id_(id) {}

void Connection::start(http::UpgradeRequest request, bool originAllowed) {
  net::dispatch(ws_.get_executor(), [self = shared_from_this(), request = std::move(request),
                                     originAllowed]() mutable {
    if (!originAllowed) return self->reject(request);
    auto hub = self->hub_.lock();
    if (!hub) return self->abort();
    auto limits = hub->limits();
    beast::get_lowest_layer(self->ws_).expires_never();
    self->ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    self->ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& res) {
      res.set(bhttp::field::server, "corvane-service");
    }));
    self->ws_.read_message_max(limits.maxFrameBytes);
    self->ws_.async_accept(request, beast::bind_front_handler(&Connection::onAccept, self));
  });
}

void Connection::reject(const http::UpgradeRequest& request) {
  auto res = std::make_shared<bhttp::response<bhttp::string_body>>(bhttp::status::forbidden,
                                                                  request.version());
  res->set(bhttp::field::server, "corvane-service");
  res->set(bhttp::field::content_type, "application/json");
  res->body() = R"({"error":"Origin not allowed"})";
  res->keep_alive(false);
  res->prepare_payload();
  auto& stream = ws_.next_layer();
  stream.expires_after(std::chrono::seconds(10));
  bhttp::async_write(stream, *res, [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
    if (ec) fail(ec, "reject");
    beast::error_code ignored;
    self->ws_.next_layer().socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
    self->ws_.next_layer().close();
  });
}

void Connection::onAccept(beast::error_code ec) {
  if (ec) return fail(ec, "accept");
  auto hub = hub_.lock();
  if (!hub) return abort();
  open_ = true;
  hub->connectionOpened();
  // A socket that never authenticates is closed with a code the client
  // retries on, so a stuck handshake recovers by itself.
  authTimer_.expires_after(hub->limits().authTimeout);
  authTimer_.async_wait([weak = weak_from_this()](beast::error_code tec) {
    if (tec) return;
    if (auto self = weak.lock(); self && !self->identity_) {
      self->closeWith(static_cast<std::uint16_t>(websocket::close_code::policy_error),
                      "Authentication timed out");
    }
  });
  doRead();
}

void Connection::doRead() {
  ws_.async_read(readBuffer_, beast::bind_front_handler(&Connection::onRead, shared_from_this()));
}

void Connection::onRead(beast::error_code ec, std::size_t) {
  if (ec) {
    if (ec == websocket::error::message_too_big) spdlog::info("realtime: frame over the size limit, closing");
    fail(ec, "read");
    return finish();
  }
  if (!closing_) {
    if (!ws_.got_text()) {
      sendError("Only text frames are accepted");
    } else {
      handleFrame(beast::buffers_to_string(readBuffer_.data()));
    }
  }
  readBuffer_.consume(readBuffer_.size());
  // Reading goes on while closing: the close handshake completes through it.
  doRead();
}

void Connection::finish() {
  if (finished_) return;
  finished_ = true;
  closing_ = true;
  authTimer_.cancel();
  auto hub = hub_.lock();
  if (!hub || !open_) return;
  for (const auto& topic : topics_) hub->detach(topic, id_);
  topics_.clear();
  hub->connectionClosed();
  if (identity_) {
    try {
      hub->socketClosed(identity_->userId, id_);
    } catch (const std::exception& e) {
      spdlog::warn("realtime: presence update on close failed: {}", e.what());
    }
  }
}

// ---- frames from the client ----

void Connection::handleFrame(const std::string& text) {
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
    if (token && *token == identity_->token) return sendJson({{"type", "authenticated"}});
    return sendError("Already authenticated");
  }
  auto caller = token ? verify(s, *token) : std::nullopt;
  if (!caller) return closeWith(kSessionInvalidated, "Session invalidated");
  if (caller->orgId) {
    bool member = false;
    {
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
  topics_.push_back(events::userTopic(caller->userId));
  if (caller->orgId) topics_.push_back(events::orgTopic(*caller->orgId));
  for (const auto& topic : topics_) hub->attach(topic, shared_from_this());

  json unread = json::array();
  {
    auto conn = s.db.lock();
    // A logout between the check above and subscribing to the user's topic
    // would otherwise go unnoticed.
    if (store::isTokenRevoked(*conn, caller->jti)) {
      return closeWith(kSessionInvalidated, "Session invalidated");
    }
    if (caller->orgId) {
      for (const auto& c : store::visibleChannels(*conn, *caller->orgId, caller->userId)) {
        unread.push_back({{"channelId", c["id"]},
                          {"unreadCount", c["unread_count"]},
                          {"lastMessageSeq", c["last_message_seq"].is_null() ? json(0) : c["last_message_seq"]}});
      }
    }
  }
  sendJson({{"type", "authenticated"}, {"userId", caller->userId},
            {"orgId", caller->orgId ? json(*caller->orgId) : json(nullptr)}});
  if (caller->orgId) sendJson({{"type", "unread-count-batch"}, {"updates", unread}});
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
  bool member = false;
  bool readable = false;
  {
    auto conn = s.db.lock();
    member = store::memberRole(*conn, *identity_->orgId, identity_->userId).has_value();
    if (member) {
      auto channel = findChannel(*conn, *channelId);
      readable = channel && channel->orgId == *identity_->orgId && mayRead(*conn, *channel, identity_->userId);
    }
  }
  if (!member) {
    revokeAccess();
    return std::nullopt;
  }
  if (!readable) {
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
  auto channelId = readableChannel(msg);
  if (!channelId) return;
  auto topic = events::channelTopic(*channelId);
  if (std::find(topics_.begin(), topics_.end(), topic) == topics_.end()) {
    topics_.push_back(topic);
    hub->attach(topic, shared_from_this());
  }
  sendJson({{"type", "joined"}, {"channelId", *channelId}});
}

void Connection::handleMarkRead(const json& msg) {
  auto hub = hub_.lock();
  if (!hub) return abort();
  auto channelId = readableChannel(msg);
  if (!channelId) return;
  auto seq = integerField(msg, "lastReadSeq");
  if (seq && *seq < 0) seq = 0;
  // A client clock ahead of ours must not mark unseen messages read.
  std::int64_t now = nowMs();
  std::int64_t timestamp = std::clamp<std::int64_t>(integerField(msg, "timestamp").value_or(now), 0, now);
  ReadPosition pos;
  {
    auto conn = hub->services().db.lock();
    pos = markRead(*conn, *channelId, identity_->userId, seq, timestamp);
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
  auto presence = state ? heartbeatState(*state) : std::nullopt;
  if (!presence) return sendError("state must be \"online\" or \"away\"");
  hub->heartbeat(identity_->userId, id_, *presence);
}

// ---- events about the session ----

void Connection::control(std::shared_ptr<const json> event) {
  net::post(ws_.get_executor(), [self = shared_from_this(), event = std::move(event)] {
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
    if (jti == event.end() || !jti->is_string() || *jti == identity_->jti) {
      closeWith(kSessionInvalidated, "Session invalidated");
    }
  } else if (type == "workspace-access-revoked") {
    auto org = event.find("orgId");
    if (identity_->orgId && org != event.end() && org->is_string() && *org == *identity_->orgId) {
      sendJson(event);
      closeWith(kAccessRevoked, "Workspace access revoked");
    }
  }
}

void Connection::revokeAccess() {
  auto hub = hub_.lock();
  if (!hub) return abort();
  sendJson(workspaceAccessRevokedEvent(hub->services(), *identity_->orgId, identity_->userId));
  closeWith(kAccessRevoked, "Workspace access revoked");
}

// ---- writing ----

void Connection::send(std::shared_ptr<const std::string> text) {
  net::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
    self->enqueue(Outgoing{std::move(text), std::nullopt});
  });
}

void Connection::sendJson(const json& event) {
  enqueue(Outgoing{std::make_shared<const std::string>(event.dump()), std::nullopt});
}

void Connection::sendError(const std::string& text, const std::optional<std::string>& channelId) {
  json e = {{"type", "error"}, {"error", text}};
  if (channelId) e["channelId"] = *channelId;
  sendJson(e);
}

void Connection::closeWith(std::uint16_t code, const std::string& reason) {
  if (closing_) return;
  // Queued behind what is already waiting, so an explanation sent just before
  // (e.g. "workspace-access-revoked") reaches the client first.
  enqueue(Outgoing{nullptr, websocket::close_reason(static_cast<websocket::close_code>(code), reason)});
  closing_ = true;
}

void Connection::enqueue(Outgoing item) {
  if (closing_ || !open_) return;
  if (item.text) {
    auto hub = hub_.lock();
    if (!hub) return abort();
    auto limits = hub->limits();
    if (queue_.size() >= limits.maxQueuedMessages || queuedBytes_ + item.text->size() > limits.maxQueuedBytes) {
      spdlog::warn("realtime: dropping a socket that cannot keep up ({} events, {} bytes waiting)",
                   queue_.size(), queuedBytes_);
      return abort();
    }
    queuedBytes_ += item.text->size();
  }
  queue_.push_back(std::move(item));
  if (!writing_) writeNext();
}

void Connection::writeNext() {
  if (queue_.empty()) {
    writing_ = false;
    return;
  }
  writing_ = true;
  auto& front = queue_.front();
  if (front.close) {
    ws_.async_close(*front.close, [self = shared_from_this()](beast::error_code ec) {
      if (ec) fail(ec, "close");
      self->queue_.clear();
      self->queuedBytes_ = 0;
      self->writing_ = false;
    });
    return;
  }
  ws_.text(true);
  ws_.async_write(net::buffer(*front.text), beast::bind_front_handler(&Connection::onWrite, shared_from_this()));
}

void Connection::onWrite(beast::error_code ec, std::size_t) {
  if (ec) {
    fail(ec, "write");
    // The buffers stay alive until here; only now may the backlog go.
    queue_.clear();
    queuedBytes_ = 0;
    writing_ = false;
    closing_ = true;
    return;
  }
  queuedBytes_ -= queue_.front().text->size();
  queue_.pop_front();
  writeNext();
}

void Connection::abort() {
  closing_ = true;
  authTimer_.cancel();
  // Closing the socket fails the pending read and write; finish() and the
  // release of the backlog follow from their handlers.
  beast::get_lowest_layer(ws_).close();
}

}  // namespace corvane::realtime
