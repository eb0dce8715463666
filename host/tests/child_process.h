#pragma once
// Helper programs a test starts and stops itself (a sound server, a bus daemon).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace corvane::test {

// This process's environment without the variables named in `drop`, then `extra`.
inline std::vector<std::string> environment_with(std::vector<std::string> extra,
                                                 const std::vector<std::string_view>& drop = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry = *e;
    bool dropped = false;
    for (const auto name : drop) dropped = dropped || (entry.starts_with(name) && entry.substr(name.size(), 1) == "=");
    if (!dropped) env.emplace_back(entry);
  }
  for (auto& e : extra) env.push_back(std::move(e));
  return env;
}

// A child process looked up in PATH, with its standard output and error in
// `log` when one is given; ended with SIGTERM and reaped when this goes.
class ChildProcess {
 public:
  ChildProcess(std::vector<std::string> args, std::vector<std::string> env, const std::string& log = "") {
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!log.empty()) {
      posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

}  // namespace corvane::test
