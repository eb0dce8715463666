#pragma once

#include <boost/asio/io_context.hpp>
#include <memory>
#include <vector>

#include "app/options.hpp"
#include "app/services.hpp"
#include "http/faults.hpp"
#include "http/upgrade.hpp"

namespace corvane::http {
class Listener;
class Dispatcher;
}  // namespace corvane::http

namespace corvane::realtime {
class Hub;
}

namespace corvane::chat_api {
class CallRingTimer;
}

namespace corvane::app {

// The whole service: opens the data folder, migrates and seeds the database,
// registers every route and listens. Port 0 picks a free port (tests).
class Server {
 public:
  Server(const Options& options, const Settings& settings);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  unsigned short port() const { return port_; }
  Services& services() { return *services_; }
  // Where the realtime module registers its socket handler ("/chat/ws").
  http::UpgradeRegistry& upgrades() { return *upgrades_; }
  // The live sockets at /chat/ws (limits can be tightened in tests).
  realtime::Hub& realtime() { return *realtime_; }

  // Serves on `threads` threads until stop() or, with `handleSignals`,
  // SIGINT/SIGTERM.
  void run(int threads, bool handleSignals);
  // Safe from any thread.
  void stop();

 private:
  boost::asio::io_context ioc_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<http::FaultInjector> faults_;
  std::shared_ptr<http::UpgradeRegistry> upgrades_;
  std::shared_ptr<http::Dispatcher> dispatcher_;
  std::shared_ptr<http::Listener> listener_;
  std::shared_ptr<chat_api::CallRingTimer> callRing_;
  // Last member: destroyed first, while the services it uses still exist.
  std::shared_ptr<realtime::Hub> realtime_;
  unsigned short port_ = 0;
};

}  // namespace corvane::app
