#include "core/recorder/recorder_service.h"

#include <ctime>
#include <vector>

namespace corvane::recorder {
namespace {

constexpr std::string_view kTarget = "corvane::recorder";

// On a failure of the device or the disk the file is finished at once with
// what it holds, so the recording so far survives even if no stop follows.
void capture_loop(AudioCapture& capture, WavWriter& writer, const std::atomic<bool>& stop,
                  std::optional<std::string>& failure) {
  const AudioFormat format = capture.format();
  const std::size_t frame = static_cast<std::size_t>(bytes_per_sample(format.sample_format)) * format.channels;
  // About 20 ms per read keeps stop() quick.
  std::vector<std::byte> buffer(std::max<std::size_t>(frame, frame * (format.sample_rate / 50)));
  while (!stop.load()) {
    auto got = capture.read(buffer);
    if (!got) {
      failure = got.error();
      (void)writer.finish();
      return;
    }
    if (auto written = writer.write(std::span(buffer).first(got.value())); !written) {
      failure = written.error();
      (void)writer.finish();
      return;
    }
  }
}

}  // namespace

std::string recording_file_name(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  ::localtime_r(&t, &local);
  char name[32];
  std::strftime(name, sizeof name, "%Y%m%d%H%M%S", &local);
  return std::string(name) + ".wav";
}

RecorderService::Session::~Session() {
  // Quitting while recording still leaves a playable file.
  (void)finish();
}

Result<Unit> RecorderService::Session::finish() {
  stop = true;
  if (thread.joinable()) thread.join();
  capture.reset();  // releases the device before the file is closed
  if (finished) return Unit{};
  finished = true;
  if (failure) return Error{*failure, path.string()};
  if (writer) return writer->finish();
  return Unit{};
}

void RecorderService::end_for_page() {
  std::unique_ptr<Session> session;
  {
    std::lock_guard lock(mutex_);
    session = std::move(session_);
  }
  if (!session) return;
  (void)session->finish();
  log_.info(kTarget, "the page that started the recording is gone: stopped it and closed the microphone");
}

void RecorderService::page_ended() {
  worker_.post([this] { end_for_page(); });
}

// Quitting closes the window, whose page_ended() is queued on the worker; the
// worker drops what is still queued when it stops, so the recording is ended
// here instead. A job already running keeps the session it took.
RecorderService::~RecorderService() { end_for_page(); }

void RecorderService::handle(std::string_view command, const nlohmann::json&, Reply reply) {
  if (command == "start_recording") {
    worker_.post([this, reply = std::move(reply)] {
      auto started = start();
      reply(started ? Result<nlohmann::json>(nlohmann::json(nullptr)) : Result<nlohmann::json>(Error{started.error()}));
    });
    return;
  }
  if (command == "stop_recording") {
    worker_.post([this, reply = std::move(reply)] {
      auto stopped = stop();
      reply(stopped ? Result<nlohmann::json>(nlohmann::json(stopped.value()))
                    : Result<nlohmann::json>(stopped.failure()));
    });
    return;
  }
  reply(Error{"microphone recorder service has no command " + std::string(command)});
}

Result<std::filesystem::path> RecorderService::next_path() {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const auto folder = std::filesystem::canonical(folder_, ec);
  if (ec) return Error{"the recordings folder " + folder_.string() + " cannot be created: " + ec.message()};
  const std::string name = recording_file_name(clock_());
  auto path = folder / name;
  // Two recordings within one second must not overwrite each other.
  for (int n = 2; std::filesystem::exists(path, ec); ++n) {
    path = folder / (name.substr(0, name.size() - 4) + "-" + std::to_string(n) + ".wav");
  }
  return path;
}

Result<Unit> RecorderService::start() {
  std::lock_guard lock(mutex_);
  if (session_) return Error{"Recording is already in progress."};
  auto capture = open_capture_();
  if (!capture) return Error{capture.error()};
  auto path = next_path();
  if (!path) return Error{path.error()};
  auto writer = WavWriter::create(path.value(), capture.value()->format());
  if (!writer) return Error{writer.error()};

  auto session = std::make_unique<Session>();
  session->path = path.value();
  session->capture = std::move(capture).value();
  session->writer = std::move(writer).value();
  Session* s = session.get();
  s->thread = std::thread([s] { capture_loop(*s->capture, *s->writer, s->stop, s->failure); });
  session_ = std::move(session);
  log_.info(kTarget, "recording into " + s->path.filename().string());
  return Unit{};
}

Result<std::string> RecorderService::stop() {
  std::unique_ptr<Session> session;
  {
    std::lock_guard lock(mutex_);
    if (!session_) return Error{"No recording in progress."};
    session = std::move(session_);
  }
  auto finished = session->finish();
  if (session->failure) {
    // The audio up to the failure is in a finished file: the caller may keep it.
    log_.error(kTarget, "recording failed: " + *session->failure + "; kept what was recorded");
    return finished.failure();
  }
  if (!finished) return Error{finished.error()};
  log_.info(kTarget, "recording saved as " + session->path.filename().string());
  return session->path.string();
}

}  // namespace corvane::recorder
