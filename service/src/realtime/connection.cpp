/*
 * Carries one client WebSocket from upgrade to close. start() either writes a 403 or accepts.
 * onAccept() registers the socket with the hub, arms the authentication deadline and begins the
 * read loop, and each text frame goes to handleFrame. Outgoing events pass through enqueue(),
 * which caps the backlog, and writeNext()/onWrite() keep one write in flight; a close is queued
 * like an event. The open_, closing_, writing_ and finished_ flags keep the hub's counters and the
 * queue consistent through errors and aborts.
 */
#include "realtime/connection.hpp"

#include <spdlog/spdlog.h>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>

#include "realtime/hub.hpp"

// The socket's transport: upgrade, reading, the bounded write queue, closing.
// What the frames mean is in connection_protocol.cpp.

namespace corvane::realtime {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;
namespace websocket = boost::beast::websocket;
using nlohmann::json;

namespace {

void fail(beast::error_code ec, const char* what) {
  // Endings that are expected in normal operation (peer closed, reset, timeout, cancellation) are
  // logged at debug level; any other error is a warning.
  if (ec == net::error::operation_aborted || ec == websocket::error::closed ||
      ec == beast::error::timeout || ec == net::error::eof || ec == net::error::connection_reset ||
      ec == net::error::broken_pipe) {
    spdlog::debug("realtime {}: {}", what, ec.message());
    return;
  }
  spdlog::warn("realtime {}: {}", what, ec.message());
}

}  // namespace

Connection::Connection(net::ip::tcp::socket socket, std::weak_ptr<Hub> hub, std::uint64_t id)
    : ws_(std::move(socket)), authTimer_(ws_.get_executor()), hub_(std::move(hub)), id_(id) {}

void Connection::start(http::UpgradeRequest request, bool originAllowed) {
  // Moves onto the stream's executor, where all later handlers run. The captured shared pointer
  // keeps the connection alive until setup is queued.
  net::dispatch(ws_.get_executor(), [self = shared_from_this(), request = std::move(request),
                                     originAllowed]() mutable {
    if (!originAllowed) return self->reject(request);
    auto hub = self->hub_.lock();
    if (!hub) return self->abort();
    auto limits = hub->limits();
    // Turns off the TCP stream's own expiry, since the WebSocket timeout options set next take
    // over the timing.
    beast::get_lowest_layer(self->ws_).expires_never();
    self->ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    self->ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& res) {
      res.set(bhttp::field::server, "corvane-service");
    }));
    // A message over this size fails the read with message_too_big, which onRead logs before
    // finishing.
    self->ws_.read_message_max(limits.maxFrameBytes);
    self->ws_.async_accept(request, beast::bind_front_handler(&Connection::onAccept, self));
  });
}

void Connection::reject(const http::UpgradeRequest& request) {
  // Held by a shared pointer that the write handler captures, so the response outlives the
  // asynchronous write.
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
    // The socket is shut down and closed whether or not the 403 was written.
    self->ws_.next_layer().socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
    self->ws_.next_layer().close();
  });
}

void Connection::onAccept(beast::error_code ec) {
  if (ec) return fail(ec, "accept");
  auto hub = hub_.lock();
  if (!hub) return abort();
  // Set only after a successful accept, so finish() reports a close to the hub only for sockets it
  // counted as opened.
  open_ = true;
  hub->connectionOpened();
  // A socket that never authenticates is closed with a code the client
  // retries on, so a stuck handshake recovers by itself.
  authTimer_.expires_after(hub->limits().authTimeout);
  // Holds a weak pointer so a pending timer never keeps the connection alive. A cancellation by
  // handleAuth or finish() arrives as an error and does nothing.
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
    // Any read error ends the loop without starting a new read.
    return finish();
  }
  if (!closing_) {
    // A binary frame gets an error reply but leaves the socket open.
    if (!ws_.got_text()) {
      sendError("Only text frames are accepted");
    } else {
      handleFrame(beast::buffers_to_string(readBuffer_.data()));
    }
  }
  // Clears the whole message so the next read starts from an empty buffer instead of appending to
  // it.
  readBuffer_.consume(readBuffer_.size());
  // Reading goes on while closing: the close handshake completes through it.
  doRead();
}

void Connection::finish() {
  // Guarded so a repeated call does nothing; the hub counters and presence are updated at most
  // once.
  if (finished_) return;
  finished_ = true;
  closing_ = true;
  authTimer_.cancel();
  auto hub = hub_.lock();
  // A socket that was never accepted was never counted, so connectionOpened and connectionClosed
  // stay paired.
  if (!hub || !open_) return;
  hub->detachAll(id_);
  hub->connectionClosed();
  if (identity_) {
    try {
      hub->socketClosed(identity_->userId, id_);
    } catch (const std::exception& e) {
      spdlog::warn("realtime: presence update on close failed: {}", e.what());
    }
  }
}

// ---- writing ----

void Connection::send(std::shared_ptr<const std::string> text) {
  // Posted because callers may be on any thread, while the queue and the flags are handled on the
  // executor.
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
  // Set after enqueuing because enqueue() refuses everything once closing_ is true, the close item
  // included. Later closeWith calls then return early.
  closing_ = true;
}

void Connection::enqueue(Outgoing item) {
  if (closing_ || !open_) return;
  if (item.text) {
    auto hub = hub_.lock();
    if (!hub) return abort();
    auto limits = hub->limits();
    // Going over either cap drops the whole socket, not just the event. For example, with 1000
    // bytes allowed and 900 waiting, a 200-byte event makes 1100 and aborts the connection.
    if (queue_.size() >= limits.maxQueuedMessages || queuedBytes_ + item.text->size() > limits.maxQueuedBytes) {
      spdlog::warn("realtime: dropping a socket that cannot keep up ({} events, {} bytes waiting)",
                   queue_.size(), queuedBytes_);
      return abort();
    }
    queuedBytes_ += item.text->size();
  }
  queue_.push_back(std::move(item));
  // Starts a write only when none is in flight; otherwise onWrite picks this item up later.
  if (!writing_) writeNext();
}

void Connection::writeNext() {
  if (queue_.empty()) {
    writing_ = false;
    return;
  }
  writing_ = true;
  // The item stays at the front of the queue until its write completes, which keeps its buffer
  // alive.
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
  // The front item is the one just written, so its bytes leave the total before the next write
  // starts.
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
