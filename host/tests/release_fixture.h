#pragma once
// What the update tests share: an installed application folder, the newer
// build a release carries, two minisign keys (the configured one and a
// stranger's), releases made with scripts/make-release.sh, and the reference
// service that offers them. Needs CORVANE_EXE, CORVANE_NEXT_EXE,
// CORVANE_SERVICE_EXE and CORVANE_MAKE_RELEASE.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "host_process.h"

namespace corvane::test {

inline int run_quietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

inline std::string base64_file(const fs::path& file) {
  const auto text = slurp(file);
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 3) {
    unsigned n = static_cast<unsigned char>(text[i]) << 16;
    if (i + 1 < text.size()) n |= static_cast<unsigned char>(text[i + 1]) << 8;
    if (i + 2 < text.size()) n |= static_cast<unsigned char>(text[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < text.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < text.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

// The reference service on an ephemeral port, with `data` as its data folder.
class ReleaseService {
 public:
  explicit ReleaseService(const fs::path& data) : out_(data.parent_path() / "service.txt") {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execl(CORVANE_SERVICE_EXE, CORVANE_SERVICE_EXE, "--listen", "127.0.0.1:0", "--data", data.c_str(), nullptr);
      ::_exit(127);
    }
    const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)");
    for (int i = 0; i < 600 && port_ == 0; ++i) {
      std::smatch m;
      const auto text = slurp(out_);
      if (std::regex_search(text, m, listening)) port_ = std::stoi(m[1]);
      std::this_thread::sleep_for(100ms);
    }
  }
  ~ReleaseService() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ReleaseService(const ReleaseService&) = delete;
  ReleaseService& operator=(const ReleaseService&) = delete;
  int port() const { return port_; }
  std::string output() const { return slurp(out_); }

 private:
  fs::path out_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Folders under `root`: keys/, install/Corvane/ (the running version), next/
// (the release's contents) and service/ (the data folder the releases go to).
class UpdateStage {
 public:
  explicit UpdateStage(const fs::path& root) : root_(root) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "keys");
    for (const char* key : {"release", "stranger"}) {
      keys_made_ = keys_made_ && run_quietly("minisign -G -W -f -p " + (root_ / "keys" / key).string() + ".pub -s " +
                                             (root_ / "keys" / key).string() + ".key") == 0;
    }
    fs::create_directories(root_ / "install" / "Corvane");
    fs::create_directories(root_ / "next");
    fs::copy_file(CORVANE_EXE, installed());
    std::ofstream(root_ / "install" / "Corvane" / ".corvane-app") << "installed\n";
    fs::copy_file(CORVANE_NEXT_EXE, root_ / "next" / "corvane");
  }
  ~UpdateStage() { fs::remove_all(root_); }
  UpdateStage(const UpdateStage&) = delete;
  UpdateStage& operator=(const UpdateStage&) = delete;

  bool keys_made() const { return keys_made_; }
  // Also the host's home: its data, state and log folders go here.
  const fs::path& root() const { return root_; }
  fs::path installed() const { return root_ / "install" / "Corvane" / "corvane"; }
  fs::path next() const { return root_ / "next" / "corvane"; }
  fs::path service_data() const { return root_ / "service"; }
  // Entries of the folder that holds the installed application (1 while nothing was left behind).
  long install_entries() const {
    return std::distance(fs::directory_iterator(root_ / "install"), fs::directory_iterator());
  }

  // Signs the next build as release 0.1.87 with `key` ("release" or "stranger"); 0 on success.
  int make_release(const char* key) const {
    return run_quietly(std::string(CORVANE_MAKE_RELEASE) + " -a " + (root_ / "next").string() + " -v 0.1.87 -k " +
                       (root_ / "keys" / key).string() + ".key -r " + (service_data() / "releases").string() +
                       " -n 'Test release'");
  }

  // The host's environment: the service's endpoint, the release key and `script` to run in the page.
  std::vector<std::string> host_env(int port, const std::string& script) const {
    return {"CORVANE_UPDATE_ENDPOINT=http://127.0.0.1:" + std::to_string(port) +
                "/main/api/desktop/update?current_version={{current_version}}&target={{target}}&arch={{arch}}",
            "CORVANE_UPDATE_PUBKEY=" + base64_file(root_ / "keys" / "release.pub"), "CORVANE_TEST_SCRIPT=" + script};
  }

 private:
  fs::path root_;
  bool keys_made_ = true;
};

// A restarted host is no child of ours: once it ends it may stay a zombie
// until whoever adopted it reaps it, which counts as ended here.
inline bool alive(pid_t pid) {
  if (pid <= 0 || ::kill(pid, 0) != 0) return false;
  const auto stat = slurp("/proc/" + std::to_string(pid) + "/stat");
  const auto name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size() || stat[name_end + 2] != 'Z';
}

// Ends a process that is not our child (a restarted host) whatever the checks find.
struct StopOnExit {
  pid_t pid;
  ~StopOnExit() {
    if (alive(pid)) ::kill(pid, SIGKILL);
  }
};

}  // namespace corvane::test
