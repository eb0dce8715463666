#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstdint>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "http/upgrade.hpp"

namespace corvane::realtime {

class Hub;

// One client socket at /chat/ws. Everything runs on the socket's strand;
// send() and control() may be called from any thread. One write is in flight
// at a time behind a bounded queue.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(boost::asio::ip::tcp::socket socket, std::weak_ptr<Hub> hub, std::uint64_t id);

  // Completes the upgrade, or answers 403 when the page's origin is refused.
  void start(http::UpgradeRequest request, bool originAllowed);

  std::uint64_t id() const { return id_; }
  // A serialised event for the client.
  void send(std::shared_ptr<const std::string> text);
  // An event about the session itself (logout, lost workspace).
  void control(std::shared_ptr<const nlohmann::json> event);

 private:
  struct Identity {
    std::string token;
    std::string userId;
    std::string jti;
    std::optional<std::string> orgId;
  };
  struct Outgoing {
    std::shared_ptr<const std::string> text;
    std::optional<boost::beast::websocket::close_reason> close;
  };

  void reject(const http::UpgradeRequest& request);
  void onAccept(boost::beast::error_code ec);
  void doRead();
  void onRead(boost::beast::error_code ec, std::size_t bytes);
  void finish();

  void handleFrame(const std::string& text);
  void handleAuth(const nlohmann::json& msg);
  void handleJoin(const nlohmann::json& msg);
  void handleMarkRead(const nlohmann::json& msg);
  void handleHeartbeat(const nlohmann::json& msg);
  void handleControl(const nlohmann::json& event);
  // The channel when the session may read it; otherwise answers (error, or
  // revoked access) and returns none.
  std::optional<std::string> readableChannel(const nlohmann::json& msg);
  void revokeAccess();

  void sendJson(const nlohmann::json& event);
  void sendError(const std::string& text, const std::optional<std::string>& channelId = std::nullopt);
  void enqueue(Outgoing item);
  void closeWith(std::uint16_t code, const std::string& reason);
  void writeNext();
  void onWrite(boost::beast::error_code ec, std::size_t bytes);
  // Drops the connection at once (slow consumer, dead hub).
  void abort();

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer readBuffer_;
  boost::asio::steady_timer authTimer_;
  std::weak_ptr<Hub> hub_;
  std::uint64_t id_;

  std::optional<Identity> identity_;
  std::deque<Outgoing> queue_;
  std::size_t queuedBytes_ = 0;
  bool writing_ = false;
  bool closing_ = false;  // no more events once a close is queued or the socket dropped
  bool open_ = false;     // accepted and counted by the hub
  bool finished_ = false;
};

}  // namespace corvane::realtime
