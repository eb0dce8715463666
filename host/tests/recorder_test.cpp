// The recorder with a fake device: naming, one recording at a time, the WAV file.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <ctime>
#include <optional>
#include <thread>

#include "core/recorder/recorder_service.h"
#include "test_files.h"
#include "service_call.h"
#include "test_log.h"

namespace corvane::recorder {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using test::u16;
using test::u32;

std::atomic<int> g_reads{0};  // reads answered by the current fake, data or failure

void wait_for_reads(int n) {
  while (g_reads.load() < n) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Hands out a ramp of bytes, three reads' worth, then waits like an idle device (or fails).
class FakeCapture final : public AudioCapture {
 public:
  explicit FakeCapture(AudioFormat format, std::optional<std::string> fail_after = std::nullopt)
      : format_(format), fail_after_(std::move(fail_after)) {
    g_reads = 0;
  }
  AudioFormat format() const override { return format_; }
  Result<std::size_t> read(std::span<std::byte> buffer) override {
    if (reads_ >= 3) {
      if (fail_after_) {
        ++g_reads;
        return Error{*fail_after_};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return std::size_t{0};
    }
    ++reads_;
    for (auto& b : buffer) b = static_cast<std::byte>(counter_++);
    ++g_reads;
    return buffer.size();
  }

 private:
  AudioFormat format_;
  std::optional<std::string> fail_after_;
  int reads_ = 0;
  unsigned char counter_ = 0;
};

std::chrono::system_clock::time_point local_time(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

TEST(RecordingName, FourteenDigitsOfLocalTime) {
  EXPECT_EQ(recording_file_name(local_time(2025, 3, 1, 9, 5, 2)), "20250301090502.wav");
  EXPECT_EQ(recording_file_name(local_time(1999, 12, 31, 23, 59, 59)), "19991231235959.wav");
}

TEST(WavHeader, PcmAndFloat) {
  const auto pcm = wav_header({48000, 2, SampleFormat::S16}, 1000);
  ASSERT_EQ(pcm.size(), 44u);
  EXPECT_EQ(pcm.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(pcm, 4), 36u + 1000u);
  EXPECT_EQ(pcm.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(pcm, 16), 16u);
  EXPECT_EQ(u16(pcm, 20), 1);       // PCM
  EXPECT_EQ(u16(pcm, 22), 2);       // channels
  EXPECT_EQ(u32(pcm, 24), 48000u);  // sample rate
  EXPECT_EQ(u32(pcm, 28), 192000u); // byte rate
  EXPECT_EQ(u16(pcm, 32), 4);       // block align
  EXPECT_EQ(u16(pcm, 34), 16);      // bits
  EXPECT_EQ(pcm.substr(36, 4), "data");
  EXPECT_EQ(u32(pcm, 40), 1000u);

  const auto f32 = wav_header({44100, 1, SampleFormat::F32}, 400);
  EXPECT_EQ(u32(f32, 16), 18u);
  EXPECT_EQ(u16(f32, 20), 3);  // IEEE float
  EXPECT_EQ(u16(f32, 34), 32);
  EXPECT_EQ(f32.substr(38, 4), "fact");
  EXPECT_EQ(u32(f32, 46), 100u);  // frames
  EXPECT_EQ(f32.substr(50, 4), "data");
  EXPECT_EQ(u32(f32, 54), 400u);
  EXPECT_EQ(u32(f32, 4), f32.size() - 8 + 400);

  const auto s24 = wav_header({16000, 1, SampleFormat::S24}, 0);
  EXPECT_EQ(u16(s24, 32), 3);
  EXPECT_EQ(u16(s24, 34), 24);
}

struct Recorder {
  explicit Recorder(OpenCapture open)
      : service(dir.path() / "mic-recorder", std::move(open), log,
                [] { return local_time(2025, 3, 1, 9, 15, 2); }) {}
  Result<json> call(const char* command) { return test::call_service(service, command); }
  test::TempDir dir;
  Logger log;
  RecorderService service;
};

TEST(RecorderService, RecordsOneAtATimeIntoANamedWavFile) {
  const AudioFormat format{8000, 1, SampleFormat::S16};
  Recorder r([format]() -> Result<std::unique_ptr<AudioCapture>> {
    return std::unique_ptr<AudioCapture>(std::make_unique<FakeCapture>(format));
  });
  EXPECT_EQ(r.call("stop_recording").error(), "No recording in progress.");
  ASSERT_TRUE(r.call("start_recording").ok());
  EXPECT_EQ(r.call("start_recording").error(), "Recording is already in progress.");
  wait_for_reads(3);
  const auto stopped = r.call("stop_recording");
  ASSERT_TRUE(stopped.ok()) << stopped.error();
  const fs::path path = stopped.value().get<std::string>();
  EXPECT_EQ(path, fs::canonical(r.dir.path() / "mic-recorder") / "20250301091502.wav");

  const auto bytes = test::slurp(path);
  const std::size_t frame_bytes = 2, per_read = frame_bytes * (8000 / 50);
  ASSERT_EQ(bytes.size(), 44 + 3 * per_read);
  EXPECT_EQ(bytes.substr(0, 44), wav_header(format, static_cast<std::uint32_t>(3 * per_read)));
  EXPECT_EQ(static_cast<unsigned char>(bytes[44 + 1]), 1);  // the device's bytes, in order
  EXPECT_EQ(r.call("stop_recording").error(), "No recording in progress.");

  // The next recording in the same second does not overwrite the first.
  ASSERT_TRUE(r.call("start_recording").ok());
  const auto second = r.call("stop_recording");
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(fs::path(second.value().get<std::string>()).filename(), "20250301091502-2.wav");
  EXPECT_EQ(test::slurp(path).size(), 44 + 3 * per_read);
}

TEST(RecorderService, DeviceErrorsComeBackAsTheirTexts) {
  for (const char* text : {"No default input device available", "Unsupported sample format"}) {
    Recorder r([text]() -> Result<std::unique_ptr<AudioCapture>> { return Error{text}; });
    EXPECT_EQ(r.call("start_recording").error(), text);
    EXPECT_EQ(r.call("stop_recording").error(), "No recording in progress.");
    EXPECT_FALSE(fs::exists(r.dir.path() / "mic-recorder" / "20250301091502.wav"));
  }
}

TEST(RecorderService, ADeviceThatFailsMidwayFailsTheStop) {
  Recorder r([]() -> Result<std::unique_ptr<AudioCapture>> {
    return std::unique_ptr<AudioCapture>(
        std::make_unique<FakeCapture>(AudioFormat{8000, 1, SampleFormat::U8}, "the input device stopped"));
  });
  ASSERT_TRUE(r.call("start_recording").ok());
  wait_for_reads(4);
  const auto stopped = r.call("stop_recording");
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error(), "the input device stopped");
  // What was recorded before the failure is kept, in a finished file.
  const auto kept = stopped.failure().kept_file;
  EXPECT_EQ(fs::path(kept), fs::canonical(r.dir.path() / "mic-recorder") / "20250301091502.wav");
  const std::size_t per_read = 8000 / 50;
  const auto bytes = test::slurp(kept);
  ASSERT_EQ(bytes.size(), 44 + 3 * per_read);
  EXPECT_EQ(bytes.substr(0, 44), wav_header({8000, 1, SampleFormat::U8}, static_cast<std::uint32_t>(3 * per_read)));
  EXPECT_TRUE(r.call("start_recording").ok());  // the recorder is free again
}

// The page that started a recording was reloaded or closed: nobody will stop
// it, so the host does, and the microphone is free for the next page.
TEST(RecorderService, ARecordingEndsWithItsPage) {
  std::atomic<int> open_devices{0};
  struct Counted final : AudioCapture {
    Counted(std::atomic<int>& n) : fake({8000, 1, SampleFormat::S16}), open(n) { ++open; }
    ~Counted() override { --open; }
    AudioFormat format() const override { return fake.format(); }
    Result<std::size_t> read(std::span<std::byte> buffer) override { return fake.read(buffer); }
    FakeCapture fake;
    std::atomic<int>& open;
  };
  Recorder r([&open_devices]() -> Result<std::unique_ptr<AudioCapture>> {
    return std::unique_ptr<AudioCapture>(std::make_unique<Counted>(open_devices));
  });
  ASSERT_TRUE(r.call("start_recording").ok());
  wait_for_reads(3);
  EXPECT_EQ(open_devices.load(), 1);
  r.service.page_ended();
  // The stop from a page that is gone finds nothing; the file is finished.
  EXPECT_EQ(r.call("stop_recording").error(), "No recording in progress.");
  EXPECT_EQ(open_devices.load(), 0);
  const auto bytes = test::slurp(r.dir.path() / "mic-recorder" / "20250301091502.wav");
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(u32(bytes, 40), bytes.size() - 44);
  // The next page records as usual.
  ASSERT_TRUE(r.call("start_recording").ok());
  EXPECT_TRUE(r.call("stop_recording").ok());
  r.service.page_ended();  // nothing to stop
  EXPECT_EQ(r.call("stop_recording").error(), "No recording in progress.");
}

// Quitting closes the window right before the service goes: the page's end
// must not be lost with the worker's queue.
TEST(RecorderService, APageEndingAsTheHostQuitsStillEndsItsRecording) {
  test::TempDir dir;
  Logger log;
  const auto captured = test::capture(log);
  {
    RecorderService service(dir.path() / "mic-recorder", []() -> Result<std::unique_ptr<AudioCapture>> {
      return std::unique_ptr<AudioCapture>(std::make_unique<FakeCapture>(AudioFormat{8000, 1, SampleFormat::S16}));
    }, log, [] { return local_time(2025, 3, 1, 9, 15, 2); });
    ASSERT_TRUE(test::call_service(service, "start_recording").ok());
    service.page_ended();
  }
  int ended = 0;
  for (const auto& r : captured->records) ended += r.message.find("the page that started the recording is gone") != std::string::npos;
  EXPECT_EQ(ended, 1);
  const auto bytes = test::slurp(dir.path() / "mic-recorder" / "20250301091502.wav");
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(u32(bytes, 40), bytes.size() - 44);
}

// Quitting while a start is still opening the device: the service goes away
// under it and must neither crash nor leave an unfinished file.
TEST(RecorderService, TornDownWhileStartingFinishesCleanly) {
  std::atomic<bool> opening{false};
  test::TempDir dir;
  Logger log;
  {
    RecorderService service(dir.path() / "mic-recorder", [&opening]() -> Result<std::unique_ptr<AudioCapture>> {
      opening = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      return std::unique_ptr<AudioCapture>(std::make_unique<FakeCapture>(AudioFormat{8000, 1, SampleFormat::S16}));
    }, log, [] { return local_time(2025, 3, 1, 9, 15, 2); });
    service.handle("start_recording", json::object(), [](Result<json>) {});
    while (!opening) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto bytes = test::slurp(dir.path() / "mic-recorder" / "20250301091502.wav");
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(u32(bytes, 40), bytes.size() - 44);
}

}  // namespace
}  // namespace corvane::recorder
