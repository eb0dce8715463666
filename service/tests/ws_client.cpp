/*
 * Runs a WebSocket test client whose socket is used only on its own io_context thread. The
 * constructor connects and handshakes synchronously, then starts that thread and posts the first
 * read. Public calls such as sendText, pauseReading and closeNow post lambdas to that thread, so
 * reading_, writing_, paused_ and outgoing_ need no lock. The read loop queues parsed frames or
 * sets closed_ under mutex_ and signals cv_, and next, waitFor and waitClose wait on cv_ from the
 * test's thread.
 */
#include "ws_client.hpp"

#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http.hpp>
#include <stdexcept>

namespace corvane::testing {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using nlohmann::json;

namespace {
void handshake(websocket::stream<beast::tcp_stream>& ws, unsigned short port, const std::string& origin,
               int receiveBuffer, websocket::response_type& res, beast::error_code& ec) {
  if (receiveBuffer > 0) {
    // Set before connecting, so the window offered to the server is small too.
    auto& socket = beast::get_lowest_layer(ws).socket();
    socket.open(net::ip::tcp::v4());
    socket.set_option(net::socket_base::receive_buffer_size(receiveBuffer));
  }
  beast::get_lowest_layer(ws).connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  if (!origin.empty()) {
    ws.set_option(websocket::stream_base::decorator(
        [origin](websocket::request_type& req) { req.set(beast::http::field::origin, origin); }));
  }
  ws.handshake(res, "127.0.0.1:" + std::to_string(port), "/chat/ws", ec);
}
}  // namespace

WsClient::WsClient(unsigned short port, const std::string& origin, int receiveBuffer) : ws_(ioc_) {
  websocket::response_type res;
  beast::error_code ec;
  handshake(ws_, port, origin, receiveBuffer, res, ec);
  if (ec) throw std::runtime_error("websocket handshake failed: " + ec.message());
  ws_.text(true);
  // The work guard keeps run() from returning while no read or write is pending, for example while
  // reading is paused.
  work_.emplace(net::make_work_guard(ioc_));
  thread_ = std::thread([this] { ioc_.run(); });
  net::post(ioc_, [this] { doRead(); });
}

WsClient::~WsClient() {
  // Order matters: the close is posted first, then the guard is dropped so run() can return once
  // pending handlers finish, and only then is the thread joined.
  closeNow();
  work_.reset();
  thread_.join();
}

void WsClient::closeNow() {
  net::post(ioc_, [this] {
    beast::get_lowest_layer(ws_).close();
  });
}

void WsClient::doRead() {
  // Keeps resumeReading from starting a second read while one is still pending.
  if (reading_ || paused_) return;
  reading_ = true;
  ws_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
    reading_ = false;
    if (ec) {
      std::lock_guard lock(mutex_);
      CloseInfo info;
      // Only a received close frame supplies a code; any other error leaves code 0.
      if (ec == websocket::error::closed) {
        info.code = ws_.reason().code;
        info.reason = std::string(ws_.reason().reason.c_str());
      }
      closed_ = info;
      cv_.notify_all();
      return;
    }
    // Parsing without exceptions turns non-JSON text into a discarded value, which is still queued
    // because it is not an object.
    auto frame = json::parse(beast::buffers_to_string(buffer_.data()), nullptr, false);
    if (watchPresence_ || !frame.is_object() || frame.value("type", "") != "presence-batch") {
      std::lock_guard lock(mutex_);
      frames_.push_back(std::move(frame));
      cv_.notify_all();
    }
    // Emptying the buffer keeps the next message from being appended to this one.
    buffer_.consume(buffer_.size());
    doRead();
  });
}

void WsClient::pauseReading() {
  net::post(ioc_, [this] { paused_ = true; });
}

void WsClient::resumeReading() {
  net::post(ioc_, [this] {
    paused_ = false;
    doRead();
  });
}

void WsClient::send(const json& frame) { sendText(frame.dump()); }

void WsClient::sendText(const std::string& text) {
  net::post(ioc_, [this, text] {
    outgoing_.push_back(text);
    // Only one async_write may be in flight; a running chain picks up the new entry itself.
    if (!writing_) doWrite();
  });
}

void WsClient::doWrite() {
  if (outgoing_.empty()) {
    writing_ = false;
    return;
  }
  writing_ = true;
  ws_.async_write(net::buffer(outgoing_.front()), [this](beast::error_code ec, std::size_t) {
    if (ec) {
      outgoing_.clear();
      writing_ = false;
      return;
    }
    outgoing_.pop_front();
    doWrite();
  });
}

json WsClient::authenticate(const std::string& token) {
  send({{"type", "auth"}, {"token", token}, {"timezone", "Europe/Berlin"}});
  auto answer = waitFor("authenticated");
  if (!answer) throw std::runtime_error("no \"authenticated\" answer");
  return *answer;
}

std::optional<json> WsClient::next(Ms timeout) {
  std::unique_lock lock(mutex_);
  // Wakes early on close, so an empty queue on a closed connection returns nothing at once.
  cv_.wait_for(lock, timeout, [this] { return !frames_.empty() || closed_; });
  if (frames_.empty()) return std::nullopt;
  auto f = std::move(frames_.front());
  frames_.pop_front();
  return f;
}

std::optional<json> WsClient::waitFor(const std::string& type, Ms timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    auto left = std::chrono::duration_cast<Ms>(deadline - std::chrono::steady_clock::now());
    // For example, 5000 ms with 4999.6 ms elapsed truncates to 0 and stops.
    if (left.count() <= 0) return std::nullopt;
    auto f = next(left);
    if (!f) return std::nullopt;
    if (f->is_object() && f->value("type", "") == type) return f;
  }
}

std::optional<CloseInfo> WsClient::waitClose(Ms timeout) {
  std::unique_lock lock(mutex_);
  cv_.wait_for(lock, timeout, [this] { return closed_.has_value(); });
  return closed_;
}

}  // namespace corvane::testing
