/*
 * Drives ring expiry with Boost.Asio steady timers. start installs a callback in Services that
 * sets one one-shot timer per ringing call, and each timer runs expireRinging when it fires. A
 * test-only route changes the ring length for calls started later.
 */
#include "chat_api/call_ring_timer.hpp"

#include <spdlog/spdlog.h>

#include <boost/asio/steady_timer.hpp>
#include <chrono>

#include "chat_api/call_lifecycle.hpp"
#include "http/message.hpp"
#include "store/calls.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

namespace net = boost::asio;

CallRingTimer::CallRingTimer(app::Services& services, net::any_io_executor executor)
    : services_(services), executor_(std::move(executor)) {}

void CallRingTimer::start() {
  // weak_from_this is empty unless the object is already owned by a shared_ptr, so start must be
  // called after that. The weak capture also means Services never keeps the timer alive, and
  // scheduling does nothing once it is destroyed.
  std::weak_ptr<CallRingTimer> weak = weak_from_this();
  services_.scheduleCallRingEnd = [weak](const std::string& callId, std::int64_t dueAt) {
    if (auto self = weak.lock()) self->schedule(callId, dueAt);
  };
  std::vector<std::pair<std::string, std::int64_t>> ringing;
  {
    auto conn = services_.db.lock();
    // Calls still ringing from before start are read under the lock and scheduled after it is
    // released.
    ringing = store::ringingCalls(*conn);
  }
  for (const auto& [id, dueAt] : ringing) schedule(id, dueAt);
}

void CallRingTimer::schedule(const std::string& callId, std::int64_t dueAtMillis) {
  // A due time already past clamps to a zero wait, so the timer fires at once.
  const auto wait = std::chrono::milliseconds(std::max<std::int64_t>(0, dueAtMillis - util::nowMillis()));
  auto timer = std::make_shared<net::steady_timer>(executor_, wait);
  // The handler captures the timer's shared_ptr, which keeps the timer alive until its wait
  // completes. An error code, such as a cancel, returns without expiring anything.
  timer->async_wait([weak = weak_from_this(), callId, timer](const boost::system::error_code& ec) {
    if (ec) return;
    auto self = weak.lock();
    if (!self) return;
    // Exceptions are logged here so that none escapes the executor's handler.
    try {
      expireRinging(self->services_, callId);
    } catch (const std::exception& e) {
      spdlog::warn("calls: ring end of {} failed: {}", callId, e.what());
    }
  });
}

void registerCallTestRoutes(http::Router& router, app::Services& s) {
  router.add(http::Method::Post, "/__test/calls/ring-ms", [&s](http::RequestContext& ctx) {
    const auto& body = ctx.jsonBody();
    auto it = body.find("ms");
    // A missing, non-integer, zero or negative ms gives a 400.
    if (it == body.end() || !it->is_number_integer() || it->get<std::int64_t>() <= 0) {
      throw http::HttpError(400, "ms must be a positive whole number");
    }
    s.callRingMs = it->get<std::int64_t>();
    return http::Response::json(200, {{"ms", s.callRingMs.load()}});
  });
}

}  // namespace corvane::chat_api
