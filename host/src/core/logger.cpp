/*
 * Formats log records and delivers them to sinks. Logger keeps the minimum level and the sinks
 * behind one mutex and calls each sink while holding it, so lines from different threads never
 * interleave; a sink must therefore not log through the same Logger, or it would wait on its own
 * lock. StdoutSink and FileSink write one formatted line per record and flush it at once.
 */
#include "core/logger.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

namespace corvane {

std::string_view level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Trace: return "TRACE";
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Error: return "ERROR";
  }
  return "?";
}

std::string format_record(const LogRecord& record) {
  using namespace std::chrono;
  const auto since_epoch = record.time.time_since_epoch();
  const std::time_t seconds = duration_cast<std::chrono::seconds>(since_epoch).count();
  // Only the milliseconds within the second; the whole seconds go through gmtime_r.
  const auto millis = duration_cast<milliseconds>(since_epoch).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  std::string line = stamp;
  line += ' ';
  std::string level(level_name(record.level));
  // Pads to five columns so messages line up: "INFO" becomes "INFO ".
  level.resize(5, ' ');
  line += level;
  line += " [";
  line += record.target;
  line += "] ";
  line += record.message;
  return line;
}

void Logger::set_min_level(LogLevel level) {
  std::lock_guard lock(mutex_);
  min_level_ = level;
}

void Logger::add_sink(std::unique_ptr<LogSink> sink) {
  std::lock_guard lock(mutex_);
  sinks_.push_back(std::move(sink));
}

bool Logger::enabled(LogLevel level) const {
  std::lock_guard lock(mutex_);
  return level >= min_level_;
}

void Logger::log(LogLevel level, std::string_view target, std::string_view message) {
  std::lock_guard lock(mutex_);
  if (level < min_level_) return;
  // The record is built only after the level check, so dropped messages cost no copies.
  const LogRecord record{level, std::chrono::system_clock::now(), std::string(target), std::string(message)};
  for (const auto& sink : sinks_) sink->write(record);
}

void StdoutSink::write(const LogRecord& record) {
  const std::string line = format_record(record) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

Result<std::unique_ptr<FileSink>> FileSink::open(const std::filesystem::path& path, std::uintmax_t max_bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return Error{"cannot create log folder " + path.parent_path().string() + ": " + ec.message()};
  // A missing file sets ec and is simply created by fopen below; only a readable size above the
  // limit leads to removal.
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > max_bytes) {
    std::filesystem::remove(path, ec);
    if (ec) return Error{"cannot remove oversized log " + path.string() + ": " + ec.message()};
  }
  // Append mode keeps earlier lines while the file stays under the limit.
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return Error{"cannot open log " + path.string() + ": " + std::strerror(errno)};
  return std::unique_ptr<FileSink>(new FileSink(file));
}

FileSink::~FileSink() { std::fclose(file_); }

void FileSink::write(const LogRecord& record) {
  const std::string line = format_record(record) + "\n";
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

}  // namespace corvane
