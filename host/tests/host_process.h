#pragma once
// Runs the real `corvane` executable with temporary folders and reads its log.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace corvane::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Host {
 public:
  Host(const fs::path& root, std::vector<std::string> extra_env, const std::string& executable = CORVANE_EXE)
      : log_(root / "state/com.corvane.desktop/logs/Corvane.log"), start_(slurp(log_).size()) {
    std::vector<std::string> env = {
        "XDG_DATA_HOME=" + (root / "data").string(), "XDG_STATE_HOME=" + (root / "state").string(),
        "XDG_CACHE_HOME=" + (root / "cache").string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
        "WEBKIT_DISABLE_COMPOSITING_MODE=1", "NO_AT_BRIDGE=1"};
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.starts_with("XDG_") || entry.starts_with("CORVANE_")) continue;
      env.push_back(entry);
    }
    for (auto& e : extra_env) env.push_back(std::move(e));
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (root / "stdout.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::string exe = executable;
    char* argv[] = {exe.data(), nullptr};
    spawned_ = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Host() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  bool spawned() const { return spawned_; }
  // What this run wrote to the log file.
  std::string log() const {
    const auto text = slurp(log_);
    return text.size() >= start_ ? text.substr(start_) : text;
  }

  // The rest of the `nth` log line holding `prefix`, once it appears. Gives up
  // when the process ends first, unless `after_exit` (a restarted process writes on).
  std::string wait_for_line(const std::string& prefix, std::chrono::seconds timeout = 120s, int nth = 1,
                            bool after_exit = false) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto text = log();
      std::size_t at = std::string::npos, from = 0;
      for (int i = 0; i < nth; ++i, from = at + 1) {
        at = text.find(prefix, from);
        if (at == std::string::npos) break;
      }
      if (at != std::string::npos) {
        const auto end = text.find('\n', at);
        if (end != std::string::npos) return text.substr(at + prefix.size(), end - at - prefix.size());
      }
      int status = 0;
      if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (!after_exit) return "<exited>";
      }
      if (pid_ <= 0 && !after_exit) return "<exited>";
      std::this_thread::sleep_for(100ms);
    }
    return "<timeout>";
  }

  // The exit status once the process has ended by itself, or -1 after the timeout.
  int wait_exit(std::chrono::seconds timeout = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else {
        std::this_thread::sleep_for(100ms);
      }
    }
    return pid_ > 0 ? -1 : exit_status_;
  }

  // SIGTERM quits like Ctrl+Q; the exit status is returned.
  int quit(std::chrono::seconds timeout = 30s) {
    if (pid_ <= 0) return exit_status_;  // never kill(-1, ...): that is every process
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(100ms);
    }
    return -1;
  }

 private:
  fs::path log_;
  std::size_t start_;
  pid_t pid_ = -1;
  int exit_status_ = -1;
  bool spawned_ = false;
};

}  // namespace corvane::test
