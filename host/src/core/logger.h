/*
 * Declares the log record, the Logger that filters by level and fans records out to its sinks, and
 * three sinks: standard output, a size-capped file and a callback.
 */
#pragma once
// The host's log: records of a level and a message, written to every sink.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace corvane {

// Order matters: level filtering compares these values, so a new level must sit where its severity
// lies.
enum class LogLevel { Trace, Debug, Info, Warn, Error };

std::string_view level_name(LogLevel level);

struct LogRecord {
  LogLevel level;
  std::chrono::system_clock::time_point time;
  std::string target;
  std::string message;
};

// "2025-03-01T09:15:02.042Z INFO  [corvane::bridge] message"
std::string format_record(const LogRecord& record);

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const LogRecord& record) = 0;
};

class Logger {
 public:
  void set_min_level(LogLevel level);
  void add_sink(std::unique_ptr<LogSink> sink);
  bool enabled(LogLevel level) const;
  void log(LogLevel level, std::string_view target, std::string_view message);

  // The shortcuts go through log, so they take the same lock and level check.
  void debug(std::string_view target, std::string_view message) { log(LogLevel::Debug, target, message); }
  void info(std::string_view target, std::string_view message) { log(LogLevel::Info, target, message); }
  void warn(std::string_view target, std::string_view message) { log(LogLevel::Warn, target, message); }
  void error(std::string_view target, std::string_view message) { log(LogLevel::Error, target, message); }

 private:
  mutable std::mutex mutex_;
  // Trace records are dropped until the level is lowered.
  LogLevel min_level_ = LogLevel::Debug;
  // The Logger owns its sinks; they live as long as it does.
  std::vector<std::unique_ptr<LogSink>> sinks_;
};

class StdoutSink final : public LogSink {
 public:
  void write(const LogRecord& record) override;
};

class FileSink final : public LogSink {
 public:
  // Opens (creating folders) the log file for appending. An existing file
  // larger than max_bytes is deleted first and a new one begun.
  static Result<std::unique_ptr<FileSink>> open(const std::filesystem::path& path, std::uintmax_t max_bytes);
  ~FileSink() override;
  void write(const LogRecord& record) override;

 private:
  // Private, so a FileSink exists only through open, which hands it an open file that the
  // destructor closes.
  explicit FileSink(std::FILE* file) : file_(file) {}
  std::FILE* file_;
};

class CallbackSink final : public LogSink {
 public:
  // The callback runs inside Logger::log, under its lock, for each record that passes the level.
  explicit CallbackSink(std::function<void(const LogRecord&)> forward) : forward_(std::move(forward)) {}
  void write(const LogRecord& record) override { forward_(record); }

 private:
  std::function<void(const LogRecord&)> forward_;
};

}  // namespace corvane
