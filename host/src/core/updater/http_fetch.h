#pragma once
// HTTP GET through libcurl, with a hook per received piece so downloads can
// report progress. Call http_global_init() once at start, before any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

// Fails only when no answer was received (or it was too large or cancelled);
// an error status is a response.
Result<FetchResponse> http_get(const FetchRequest& request);

}  // namespace corvane::updater
