#pragma once
// A PulseAudio daemon of the test's own, on a socket in the test's folder,
// whose only input is a 440 Hz sine source (32-bit float, mono, 44.1 kHz).
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "child_process.h"

namespace corvane::test {

class SoundServer {
 public:
  explicit SoundServer(const std::filesystem::path& dir)
      : socket_(dir / "native"),
        daemon_({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-F", "/dev/null",
                 "--log-target=stderr", "--load=module-native-protocol-unix socket=" + socket_.string(),
                 "--load=module-sine-source frequency=440 rate=44100"},
                environment_with({"XDG_RUNTIME_DIR=" + dir.string(), "HOME=" + dir.string()},
                                 {"XDG_RUNTIME_DIR", "HOME"}),
                (dir / "pulseaudio.log").string()) {
    using namespace std::chrono_literals;
    for (int i = 0; i < 100 && daemon_.started() && !std::filesystem::exists(socket_); ++i) {
      std::this_thread::sleep_for(100ms);
    }
  }
  bool ready() const { return daemon_.started() && std::filesystem::exists(socket_); }
  // For PULSE_SERVER.
  std::string address() const { return "unix:" + socket_.string(); }

 private:
  std::filesystem::path socket_;
  ChildProcess daemon_;
};

}  // namespace corvane::test
