/*
 * Declares the connection acceptor. It must be owned by a shared_ptr, because run and stop call
 * shared_from_this.
 */
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>

#include "http/dispatcher.hpp"
#include "http/upgrade.hpp"

namespace corvane::http {

// Accepts connections and starts one session per connection.
class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(boost::asio::io_context& ioc, const boost::asio::ip::tcp::endpoint& endpoint,
           std::shared_ptr<Dispatcher> dispatcher, std::shared_ptr<UpgradeRegistry> upgrades);

  void run();
  void stop();
  // Reads the bound endpoint, so it gives the real port when the endpoint asked for port 0.
  unsigned short port() const;

 private:
  void doAccept();
  void onAccept(boost::beast::error_code ec, boost::asio::ip::tcp::socket socket);

  // Held by reference, so the io_context must outlive the Listener.
  boost::asio::io_context& ioc_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::shared_ptr<Dispatcher> dispatcher_;
  std::shared_ptr<UpgradeRegistry> upgrades_;
};

}  // namespace corvane::http
