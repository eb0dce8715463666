#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "app/services.hpp"
#include "http/router.hpp"

namespace corvane::chat_api {

// Ends calls nobody answered: one timer per ringing call on the service's
// executor. Calls left ringing by an earlier run are picked up at start.
class CallRingTimer : public std::enable_shared_from_this<CallRingTimer> {
 public:
  CallRingTimer(app::Services& services, boost::asio::any_io_executor executor);

  // Installs itself as services.scheduleCallRingEnd and schedules the calls
  // already ringing.
  void start();
  void schedule(const std::string& callId, std::int64_t dueAtMillis);

 private:
  app::Services& services_;
  boost::asio::any_io_executor executor_;
};

// Tests only (fault injection): POST /__test/calls/ring-ms {"ms"} changes
// how long calls started from now on ring.
void registerCallTestRoutes(http::Router& router, app::Services& services);

}  // namespace corvane::chat_api
