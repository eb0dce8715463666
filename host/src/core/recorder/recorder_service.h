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
  // A recording still running when the host quits ends as with its page.
  ~RecorderService() override;
  RecorderService(const RecorderService&) = delete;
  RecorderService& operator=(const RecorderService&) = delete;
  std::string_view plugin() const override { return "mic-recorder"; }
  std::string_view title() const override { return "microphone recorder service"; }
  void handle(std::string_view command, const nlohmann::json& args, Reply reply) override;
  // A recording outlives no page: it is finished and the microphone closed.
  void page_ended() override;

  // Synchronous forms of the two commands (the bridge runs them off the main thread).
  Result<Unit> start();
  Result<std::string> stop();

 private:
  // One recording. However it ends (stop, the page gone, the service torn
  // down mid-start), the capture thread is joined, the device closed and the
  // file's header completed.
  struct Session {
    ~Session();
    // Joins the capture thread and closes the device and the file; the file's
    // outcome, or the device's failure that ended the recording early.
    Result<Unit> finish();

    std::filesystem::path path;
    std::unique_ptr<AudioCapture> capture;
    std::unique_ptr<WavWriter> writer;
    std::atomic<bool> stop{false};
    std::optional<std::string> failure;  // set by the capture thread, which then finishes the file
    std::thread thread;
    bool finished = false;
  };
  Result<std::filesystem::path> next_path();
  // Finishes the running recording, if any, as its page is gone.
  void end_for_page();

  std::filesystem::path folder_;
  OpenCapture open_capture_;
  Logger& log_;
  Clock clock_;
  std::mutex mutex_;
  std::unique_ptr<Session> session_;
  // Last, so it is torn down first: a start still running on it completes
  // before the session it made is finished.
  Worker worker_;
};

}  // namespace corvane::recorder
