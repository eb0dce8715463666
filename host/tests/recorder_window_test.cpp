// A recording ends with the page that started it, in the real window: a
// reload stops it and closes the microphone, the next page cannot stop it
// but can record anew, and closing the window stops one still running. The
// microphone is a private PulseAudio daemon's sine source.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <vector>

#include "host_process.h"
#include "sound_server.h"

namespace {

using corvane::test::Host;

std::uint32_t u32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// Runs after every load, given `load`: the first page starts a recording and
// reloads; the second tries to stop it, records again, and leaves a third
// recording running for the window's close.
constexpr const char* kScript = R"JS(
  const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const call = (command) => window.__CORVANE_HOST__.invoke(command, {})
    .then((value) => ({ ok: value === null ? true : value }), (e) => ({ error: e && e.message ? e.message : String(e) }));
  if (load === 1) {
    const started = await call("plugin:mic-recorder|start_recording");
    if (started.error) return { load, started };
    await wait(800);
    location.reload();
    return { load, reloading: true };
  }
  if (load !== 2) return { load };
  const staleStop = await call("plugin:mic-recorder|stop_recording");
  const restart = await call("plugin:mic-recorder|start_recording");
  await wait(500);
  const stop = await call("plugin:mic-recorder|stop_recording");
  const again = await call("plugin:mic-recorder|start_recording");
  await wait(500);
  return { load, staleStop, restart, stop, again };
)JS";

constexpr const char* kPageEnded = "the page that started the recording is gone";

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A finished WAV: the RIFF and data sizes match the file, and it holds sound.
void expect_finished_wav(const fs::path& path) {
  SCOPED_TRACE(path.string());
  const std::string wav = corvane::test::slurp(path);
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(u32(wav, 4), wav.size() - 8);
  std::size_t at = 12;
  while (at + 8 <= wav.size() && wav.substr(at, 4) != "data") at += 8 + u32(wav, at + 4);
  ASSERT_LE(at + 8, wav.size()) << "no data chunk";
  EXPECT_EQ(u32(wav, at + 4), wav.size() - at - 8);
  EXPECT_GT(u32(wav, at + 4), 0u);
}

TEST(HostRecorder, ARecordingEndsWithItsPage) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run through scripts/test-all.sh";
  ASSERT_EQ(std::system("command -v pulseaudio >/dev/null"), 0) << "pulseaudio is missing: run make deps";
  const fs::path root = fs::temp_directory_path() / ("corvane-recorder-window-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "sound");
  {
    corvane::test::SoundServer sound(root / "sound");
    ASSERT_TRUE(sound.ready()) << corvane::test::slurp(root / "sound/pulseaudio.log");
    Host host(root, {"CORVANE_TEST_SCRIPT=" + std::string(kScript), "CORVANE_TEST_SCRIPT_EACH_LOAD=1",
                     "PULSE_SERVER=" + sound.address()});
    ASSERT_TRUE(host.spawned());
    // The first page's result may or may not be logged before it goes.
    json r;
    for (int nth = 1; nth <= 2 && !(r.is_object() && r.value("load", 0) == 2); ++nth) {
      r = json::parse(host.wait_for_line("test script result: ", 120s, nth), nullptr, false);
    }
    ASSERT_TRUE(r.is_object() && r.value("load", 0) == 2) << host.log();

    // The reload ended the first page's recording; the next page finds none.
    EXPECT_EQ(r.value("staleStop", json::object()).value("error", ""), "No recording in progress.") << r.dump();
    EXPECT_EQ(count(host.log(), kPageEnded), 1u) << host.log();
    // The microphone was closed: the next page records again.
    EXPECT_EQ(r.value("restart", json::object()).value("ok", json()), true) << r.dump();
    const auto stopped = r.value("stop", json::object()).value("ok", json());
    ASSERT_TRUE(stopped.is_string()) << r.dump();
    EXPECT_EQ(r.value("again", json::object()).value("ok", json()), true) << r.dump();

    // Closing the window ends the recording still running.
    EXPECT_EQ(host.quit(), 0);
    EXPECT_EQ(count(host.log(), kPageEnded), 2u) << host.log();

    const fs::path folder = fs::path(stopped.get<std::string>()).parent_path();
    std::vector<fs::path> recordings;
    for (const auto& e : fs::directory_iterator(folder)) recordings.push_back(e.path());
    EXPECT_EQ(recordings.size(), 3u);
    for (const auto& path : recordings) expect_finished_wav(path);
  }
  fs::remove_all(root);
}

}  // namespace
