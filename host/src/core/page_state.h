#pragma once
// Session storage and cookies of the interface, kept across restarts.
//
// The web view writes local storage to disk itself, but it keeps session
// storage only for the life of the process and stores no cookies for the
// interface's custom scheme. The page's start-up script mirrors both here
// (see page_state_script) and this store writes them to one file in the data
// folder, from which the next start restores them.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "core/logger.h"
#include "core/result.h"

namespace corvane {

// The largest update the page may post (session storage's own quota is 5 MiB).
inline constexpr std::size_t kMaxPageStateBytes = 5 * 1024 * 1024;

class PageState {
 public:
  PageState(std::filesystem::path file, Logger& log);

  // Reads the file; a missing file is an empty state, an unreadable one is
  // logged, kept aside as "<file>.bad" and replaced by an empty state.
  void load();

  // {"session": {key: value}, "cookies": {name: {"value": text, "expires": ms or null}}}
  // without cookies that expired by `now_ms`.
  nlohmann::json snapshot(std::int64_t now_ms) const;

  // Takes an update from the page: a JSON object with "session" (the whole
  // session storage) and/or "cookies" (the whole cookie jar). Malformed or
  // oversized updates are refused and change nothing. Cookies without an
  // expiry live only until the process ends, as a browser's session cookies do.
  Result<Unit> update(std::string_view message, std::int64_t now_ms);

 private:
  Result<Unit> save(std::int64_t now_ms) const;

  std::filesystem::path file_;
  Logger& log_;
  mutable std::mutex mutex_;
  nlohmann::json session_ = nlohmann::json::object();
  nlohmann::json cookies_ = nlohmann::json::object();
};

}  // namespace corvane
