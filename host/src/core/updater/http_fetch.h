#pragma once
// HTTP GET through libcurl, with a hook per received piece so downloads can
// report progress. Call http_global_init() once at start, before any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace corvane::updater {

void http_global_init();

struct FetchRequest {
  std::string url;
  std::string accept;
  std::string user_agent;
  std::size_t max_bytes = 0;  // larger answers fail
  // Called once before the first piece of a successful (2xx) answer, with its
  // length when announced; then once per piece.
  std::function<void(std::optional<std::uint64_t>)> on_start;
  std::function<void(std::size_t)> on_piece;
  const std::atomic<bool>* cancelled = nullptr;
};

struct FetchResponse {
  long status = 0;
  std::string body;  // only kept for 2xx answers
};

// Fails only when no answer was received (or it was too large or cancelled,
// or an address broke the rule below); an error status is a response.
// Redirects are followed up to 10 times.
Result<FetchResponse> http_get(const FetchRequest& request);

// Manifests and archives travel only over https, except http to this machine
// (127.0.0.0/8, ::1, localhost) for tests and the local demo.
Result<Unit> check_update_address(std::string_view url);
// A redirect keeps to that rule and never steps down from https to http.
Result<Unit> check_redirect(std::string_view from, std::string_view to);

}  // namespace corvane::updater
