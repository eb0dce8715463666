#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <memory>

#include "http/cors.hpp"
#include "http/upgrade.hpp"
#include "realtime/hub.hpp"

namespace corvane::realtime {

inline constexpr const char* kSocketPath = "/chat/ws";

// Registers the realtime socket at /chat/ws. Browsers must come from an
// origin the HTTP API allows; clients that send no Origin (native tools,
// tests) are let through, as an Origin check only guards browser pages.
// The caller keeps the hub: sockets and the route hold it weakly, so it goes
// away with the server and never outlives the services it uses.
std::shared_ptr<Hub> installSocketRoute(http::UpgradeRegistry& upgrades, app::Services& services,
                                        boost::asio::any_io_executor executor, http::CorsPolicy cors,
                                        Limits limits);

}  // namespace corvane::realtime
