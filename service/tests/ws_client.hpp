#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

namespace corvane::testing {

struct CloseInfo {
  std::uint16_t code = 0;  // 0: the connection ended without a close frame
  std::string reason;
};

// A real WebSocket client for the service's /chat/ws, reading on its own
// thread into a queue so tests can wait for frames with a time-out.
class WsClient {
 public:
  using Ms = std::chrono::milliseconds;
  static constexpr Ms kWait{5000};

  // Connects and completes the handshake; throws when the upgrade is refused.
  // A non-zero `receiveBuffer` fixes the socket's kernel receive buffer, so a
  // paused reader backs up after kilobytes rather than megabytes.
  explicit WsClient(unsigned short port, const std::string& origin = "", int receiveBuffer = 0);
  ~WsClient();
  WsClient(const WsClient&) = delete;
  WsClient& operator=(const WsClient&) = delete;

  void send(const nlohmann::json& frame);
  void sendText(const std::string& text);
  // Sends "auth" and waits for "authenticated"; returns it (throws otherwise).
  nlohmann::json authenticate(const std::string& token);

  std::optional<nlohmann::json> next(Ms timeout = kWait);
  // The next frame of `type`, skipping others; none on time-out or close.
  std::optional<nlohmann::json> waitFor(const std::string& type, Ms timeout = kWait);
  // How the connection ended; none when it is still open after `timeout`.
  std::optional<CloseInfo> waitClose(Ms timeout = kWait);

  // Stops taking frames off the socket (after the one already being read),
  // so the server sees a consumer that does not keep up.
  // Presence batches arrive whenever anybody connects; tests that do not look
  // at presence never see them unless they ask.
  void watchPresence() { watchPresence_ = true; }

  void pauseReading();
  void resumeReading();
  void closeNow();

 private:
  void doRead();
  void doWrite();

  boost::asio::io_context ioc_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  std::deque<std::string> outgoing_;
  bool writing_ = false;
  bool reading_ = false;
  bool paused_ = false;
  std::atomic<bool> watchPresence_{false};

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<nlohmann::json> frames_;
  std::optional<CloseInfo> closed_;

  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  std::thread thread_;
};

}  // namespace corvane::testing
