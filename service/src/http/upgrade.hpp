#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace corvane::http {

using UpgradeRequest = boost::beast::http::request<boost::beast::http::string_body>;

// Receives a connection whose request asked for a WebSocket upgrade: the
// socket, the upgrade request (not yet answered) and any bytes already read
// past it. The handler owns the connection from then on (typically
// websocket::stream::async_accept(request)).
using UpgradeHandler = std::function<void(boost::asio::ip::tcp::socket socket,
                                          UpgradeRequest request,
                                          boost::beast::flat_buffer buffer)>;

// Paths at which a WebSocket upgrade is handed over instead of being routed as
// HTTP. An upgrade at any other path gets the normal HTTP answer (404).
class UpgradeRegistry {
 public:
  void add(std::string path, UpgradeHandler handler) {
    std::lock_guard lock(mutex_);
    handlers_[std::move(path)] = std::move(handler);
  }
  std::optional<UpgradeHandler> find(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = handlers_.find(path);
    if (it == handlers_.end()) return std::nullopt;
    return it->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, UpgradeHandler> handlers_;
};

}  // namespace corvane::http
