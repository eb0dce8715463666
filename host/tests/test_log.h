/*
 * Lets tests assert on logging: capture attaches a sink to a Logger that appends every record, and
 * contains looks for a level plus a message substring.
 */
#pragma once
// A log sink that keeps records for assertions.
#include <memory>
#include <string>
#include <vector>

#include "core/logger.h"

namespace corvane::test {

struct Captured {
  std::vector<LogRecord> records;
  bool contains(LogLevel level, const std::string& text) const {
    for (const auto& r : records) {
      if (r.level == level && r.message.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

inline std::shared_ptr<Captured> capture(Logger& log) {
  auto captured = std::make_shared<Captured>();
  // The lambda holds its own shared_ptr, so the records stay reachable while either the sink or
  // the caller keeps one.
  log.add_sink(std::make_unique<CallbackSink>([captured](const LogRecord& r) { captured->records.push_back(r); }));
  return captured;
}

}  // namespace corvane::test
