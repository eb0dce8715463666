#include "realtime/socket_route.hpp"

#include <spdlog/spdlog.h>

#include "realtime/connection.hpp"

namespace corvane::realtime {

std::shared_ptr<Hub> installSocketRoute(http::UpgradeRegistry& upgrades, app::Services& services,
                                        boost::asio::any_io_executor executor, http::CorsPolicy cors,
                                        Limits limits) {
  auto hub = std::make_shared<Hub>(services, std::move(executor), limits);
  upgrades.add(kSocketPath, [weak = std::weak_ptr<Hub>(hub), cors = std::move(cors)](
                                boost::asio::ip::tcp::socket socket, http::UpgradeRequest request,
                                boost::beast::flat_buffer buffer) {
    auto hub = weak.lock();
    if (!hub) return;
    // Clients wait for the 101 before sending frames; anything already read
    // past the request is not a frame we could have been sent legitimately.
    if (buffer.size() > 0) spdlog::debug("realtime: {} bytes sent before the upgrade completed", buffer.size());
    auto origin = request[boost::beast::http::field::origin];
    bool allowed = origin.empty() || cors.allows(origin);
    if (!allowed) spdlog::info("realtime: refused socket from origin {}", std::string(origin));
    std::make_shared<Connection>(std::move(socket), weak, hub->nextConnectionId())
        ->start(std::move(request), allowed);
  });
  return hub;
}

}  // namespace corvane::realtime
