/*
 * Declares the state of one HTTP/1.1 connection, whose callbacks chain doRead, onHeader, readBody
 * and onBodyPart, then onRead, respond, send, and writeSome with onWriteSome, then either loop
 * back to doRead or close. Each asynchronous step binds shared_from_this, so the Session stays
 * alive while an operation is pending. It must be owned by a shared_ptr before run is called.
 */
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "http/dispatcher.hpp"
#include "http/upgrade.hpp"

namespace corvane::http {

// One HTTP/1.1 connection: read a request, answer it, repeat while kept alive.
// One answer is in flight at a time, so no write queue is needed.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(boost::asio::ip::tcp::socket&& socket, std::shared_ptr<Dispatcher> dispatcher,
          std::shared_ptr<UpgradeRegistry> upgrades);
  void run();

 private:
  void doRead();
  void onHeader(boost::beast::error_code ec, std::size_t bytes);
  void readBody();
  void onBodyPart(boost::beast::error_code ec, std::size_t bytes);
  void onRead(boost::beast::error_code ec, std::size_t bytes);
  void respond(const Request& req, const std::optional<Fault>& fault);
  void send(const Request& req, Response res, bool keepAlive);
  void writeSome(bool keepAlive);
  void onWriteSome(bool keepAlive, boost::beast::error_code ec, std::size_t bytes);
  void drainThenClose();
  void doDrain();
  void onDrain(boost::beast::error_code ec, std::size_t bytes);
  void doClose();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  // Recreated for each request in doRead, because a Beast parser handles one message. onRead
  // releases its message.
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  // The answer being written; it must stay alive for as long as serializer_ refers to it.
  boost::beast::http::response<boost::beast::http::string_body> res_;
  std::optional<boost::beast::http::response_serializer<boost::beast::http::string_body>> serializer_;
  // Used only to delay an answer when a fault carries a positive delay.
  boost::asio::steady_timer timer_;
  std::shared_ptr<Dispatcher> dispatcher_;
  std::shared_ptr<UpgradeRegistry> upgrades_;
  // Set once the request has been read, so the logged time covers handling and writing but not
  // reading.
  std::chrono::steady_clock::time_point started_;
  bool closeAfterWrite_ = false;
  // Set after a body-too-large answer. After the write, input is discarded until close instead of
  // reading another request.
  bool drainAfterWrite_ = false;
  std::vector<char> drainBuffer_;
  // Counts the discarded bytes, which onDrain checks against a cap.
  std::size_t drained_ = 0;
};

}  // namespace corvane::http
