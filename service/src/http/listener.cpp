/*
 * Owns a listening acceptor and runs an accept loop: each completed accept starts a Session that
 * shares the dispatcher and upgrade registry, then queues the next accept. Each pending handler
 * holds the Listener through shared_from_this, so the loop ends only after stop closes the
 * acceptor and the pending accept completes with operation_aborted.
 */
#include "http/listener.hpp"

#include <spdlog/spdlog.h>

#include <boost/asio/strand.hpp>

#include "http/session.hpp"

namespace corvane::http {

namespace net = boost::asio;
namespace beast = boost::beast;

Listener::Listener(net::io_context& ioc, const net::ip::tcp::endpoint& endpoint,
                   std::shared_ptr<Dispatcher> dispatcher, std::shared_ptr<UpgradeRegistry> upgrades)
    : ioc_(ioc),
      acceptor_(net::make_strand(ioc)),
      dispatcher_(std::move(dispatcher)),
      upgrades_(std::move(upgrades)) {
  // Errors here are start-up failures (port in use, bad address): let them throw.
  acceptor_.open(endpoint.protocol());
  // Lets a restarted service bind the port while old connections are still in TIME_WAIT.
  acceptor_.set_option(net::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(net::socket_base::max_listen_connections);
}

unsigned short Listener::port() const { return acceptor_.local_endpoint().port(); }

void Listener::run() { doAccept(); }

void Listener::stop() {
  // Closing is posted to the acceptor's strand so that it does not run concurrently with an accept
  // handler.
  net::post(acceptor_.get_executor(), [self = shared_from_this()] {
    beast::error_code ec;
    self->acceptor_.close(ec);
  });
}

void Listener::doAccept() {
  // Each accepted socket gets its own strand, so one session's handlers never run concurrently.
  acceptor_.async_accept(net::make_strand(ioc_),
                         beast::bind_front_handler(&Listener::onAccept, shared_from_this()));
}

void Listener::onAccept(beast::error_code ec, net::ip::tcp::socket socket) {
  if (ec == net::error::operation_aborted) return;
  if (ec) {
    // Other accept errors are logged, and the loop keeps accepting.
    spdlog::warn("http accept: {}", ec.message());
  } else {
    std::make_shared<Session>(std::move(socket), dispatcher_, upgrades_)->run();
  }
  doAccept();
}

}  // namespace corvane::http
