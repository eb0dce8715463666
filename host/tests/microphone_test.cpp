// Records from a real sound server: a private PulseAudio daemon whose only
// input is a 440 Hz sine source, through the recorder service and the Linux
// microphone, and reads the sound back out of the WAV file.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/logger.h"
#include "core/recorder/recorder_service.h"
#include "platform/native.h"
#include "sound_server.h"
#include "service_call.h"
#include "test_files.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kTone = 440.0;

using test::u16;
using test::u32;

using test::SoundServer;

TEST(Microphone, RecordsWhatTheDefaultSourceHears) {
  ASSERT_EQ(std::system("command -v pulseaudio >/dev/null"), 0) << "pulseaudio is missing: run make deps";
  test::TempDir dir;
  SoundServer server(dir.path());
  ASSERT_TRUE(server.ready()) << test::slurp(dir.path() / "pulseaudio.log");
  ::setenv("PULSE_SERVER", server.address().c_str(), 1);

  Logger log;
  recorder::RecorderService service(dir.path() / "recordings", platform::microphone(), log);
  const auto started = test::call_service(service, "start_recording");
  ASSERT_TRUE(started) << started.error();
  std::this_thread::sleep_for(1500ms);
  const auto stopped = test::call_service(service, "stop_recording");
  ASSERT_TRUE(stopped) << stopped.error();
  const std::string wav = test::slurp(stopped.value().get<std::string>());

  // The source's own format: 32-bit float, mono, 44.1 kHz.
  ASSERT_GT(wav.size(), 64u);
  ASSERT_EQ(wav.substr(0, 4), "RIFF");
  ASSERT_EQ(wav.substr(8, 4), "WAVE");
  std::size_t at = 12, data = 0, size = 0;
  while (at + 8 <= wav.size()) {
    const std::string id = wav.substr(at, 4);
    const std::uint32_t length = u32(wav, at + 4);
    if (id == "fmt ") {
      EXPECT_EQ(u16(wav, at + 8), 3);       // IEEE float
      EXPECT_EQ(u16(wav, at + 10), 1);      // channels
      EXPECT_EQ(u32(wav, at + 12), 44100u);  // sample rate
    } else if (id == "data") {
      data = at + 8;
      size = length;
      break;
    }
    at += 8 + length;
  }
  ASSERT_GT(data, 0u);
  ASSERT_EQ(data + size, wav.size()) << "the header's length does not match the samples written";
  const std::size_t samples = size / 4;
  ASSERT_GT(samples, 44100u / 2) << "less than half a second was recorded";

  // A 440 Hz tone crosses zero 880 times a second; count over the whole recording.
  std::vector<float> sound(samples);
  std::memcpy(sound.data(), wav.data() + data, samples * 4);
  int crossings = 0;
  float peak = 0;
  for (std::size_t i = 1; i < samples; ++i) {
    if ((sound[i - 1] < 0) != (sound[i] < 0)) ++crossings;
    peak = std::max(peak, std::fabs(sound[i]));
  }
  const double seconds = static_cast<double>(samples) / 44100.0;
  EXPECT_NEAR(crossings / seconds, 2 * kTone, 2 * kTone * 0.05);
  EXPECT_GT(peak, 0.01f) << "silence was recorded";
  ::unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace corvane
