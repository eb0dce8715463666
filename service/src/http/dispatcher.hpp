#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/cors.hpp"
#include "http/faults.hpp"
#include "http/router.hpp"

namespace corvane::http {

// Turns any request into an answer: CORS preflights, injected faults, routes,
// stored files and the interface. The one place where handler exceptions
// become a status and an {"error": ...} body.
class Dispatcher {
 public:
  struct Config {
    std::optional<std::filesystem::path> webRoot;
    std::filesystem::path cdnRoot;
    // How long a connection may make no progress (reading a request, writing
    // an answer) before it is closed.
    std::chrono::milliseconds idleTimeout{30000};
  };

  Dispatcher(Router router, CorsPolicy cors, Config config, FaultInjector* faults);

  // Consumes a fault for the request, if any rule matches. Called before
  // `handle` so the transport can wait out a delay without blocking a thread.
  std::optional<Fault> takeFault(const Request& req) const;
  Response handle(const Request& req, const std::optional<Fault>& fault = std::nullopt) const;
  // The answer to a request whose body exceeded its limit.
  Response tooLarge(const Request& req) const;

  // Lets requests to `path` (exactly) carry bodies of up to `limit` bytes
  // instead of kMaxBodyBytes; bigger ones are refused with `tooLargeText`.
  // Called while setting up, before any connection is served.
  void allowLargeBody(std::string path, std::size_t limit, std::string tooLargeText);
  std::size_t bodyLimit(std::string_view path) const;
  std::size_t largestBodyLimit() const;
  std::chrono::milliseconds idleTimeout() const { return config_.idleTimeout; }

  CorsPolicy& cors() { return cors_; }

 private:
  Response route(const Request& req) const;
  Response finish(const Request& req, Response res) const;

  struct LargeBody {
    std::string path;
    std::size_t limit;
    std::string tooLargeText;
  };
  const LargeBody* largeBodyFor(std::string_view path) const;

  Router router_;
  std::vector<LargeBody> largeBodies_;
  CorsPolicy cors_;
  Config config_;
  FaultInjector* faults_;
};

// Paths served by the API and file store rather than the interface.
bool isServicePath(std::string_view path);

}  // namespace corvane::http
