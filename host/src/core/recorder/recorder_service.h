#pragma once
// The microphone recorder service: one recording at a time from the default
// input device into "<yyyymmddhhmmss>.wav" in its own folder.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/recorder/audio.h"
#include "core/recorder/wav.h"
#include "core/services.h"
#include "core/worker.h"

namespace corvane::recorder {

// "20250301091502.wav" for that local time.
std::string recording_file_name(std::chrono::system_clock::time_point when);

class RecorderService final : public Service {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  RecorderService(std::filesystem::path folder, OpenCapture open_capture, Logger& log,
                  Clock clock = std::chrono::system_clock::now)
      : folder_(std::move(folder)), open_capture_(std::move(open_capture)), log_(log), clock_(std::move(clock)) {}
  ~RecorderService() override;
  std::string_view plugin() const override { return "mic-recorder"; }
  std::string_view title() const override { return "microphone recorder service"; }
  void handle(std::string_view command, const nlohmann::json& args, Reply reply) override;

  // Synchronous forms of the two commands (the bridge runs them off the main thread).
  Result<Unit> start();
  Result<std::string> stop();

 private:
  struct Session {
    std::filesystem::path path;
    std::unique_ptr<AudioCapture> capture;
    std::unique_ptr<WavWriter> writer;
    std::atomic<bool> stop{false};
    std::optional<std::string> failure;  // set by the capture thread
    std::thread thread;
  };
  Result<std::filesystem::path> next_path();

  std::filesystem::path folder_;
  OpenCapture open_capture_;
  Logger& log_;
  Clock clock_;
  std::mutex mutex_;
  std::unique_ptr<Session> session_;
  Worker worker_;  // last: start and stop run here, one after the other
};

}  // namespace corvane::recorder
