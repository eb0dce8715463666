// Installing over an application folder the user cannot write: the running
// executable, started again through pkexec (polkit), does the swap as the
// administrator. No shell is involved and the only path handed over is the
// host's own temporary folder; the helper takes the application folder from
// its own location, never from its arguments.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/native.h"

// Declared here so that posix_spawn hands the host's whole environment on to pkexec.
extern char** environ;

namespace corvane::platform {
namespace {

namespace fs = std::filesystem;

// Only absolute entries of PATH: a relative one would depend on the working folder.
std::optional<fs::path> find_on_path(const char* name) {
  // When PATH is unset, the search falls back to "/usr/bin:/bin".
  const char* raw = std::getenv("PATH");
  const std::string path = raw != nullptr ? raw : "/usr/bin:/bin";
  std::size_t start = 0;
  // The `<=` also visits the entry after the last colon, and std::min turns npos into the string's
  // end. For "/usr/bin:/bin" the loop tries "/usr/bin" (0 to 8), then "/bin" (9 to 13), and stops
  // when start reaches 14. An empty entry, as in "a::b", gives "", which is not absolute and is
  // skipped.
  while (start <= path.size()) {
    const auto end = std::min(path.find(':', start), path.size());
    const fs::path dir = path.substr(start, end - start);
    start = end + 1;
    if (!dir.is_absolute()) continue;
    const fs::path candidate = dir / name;
    struct stat st {};
    // The match must be a regular file that the real user may execute, because access() checks the
    // real ids.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

// Rejects relative paths, paths that normalizing would change ("." or ".." parts, doubled slashes)
// and paths ending in a slash. For example, "/opt/app/" has an empty filename and "/opt/x/../app"
// normalizes to something else.
bool plain_absolute(const fs::path& p) { return p.is_absolute() && p.lexically_normal() == p && !p.filename().empty(); }

// The last line the helper wrote, which is its error text.
std::string last_line(const std::string& text) {
  // Trailing newlines are skipped and the text after the newline before them is kept. For
  // "a\nb\n", end is 2 and begin is 1, so the result is "b". The result is capped at 400
  // characters.
  std::size_t end = text.find_last_not_of("\r\n");
  if (end == std::string::npos) return {};
  const std::size_t begin = text.rfind('\n', end);
  std::string line = text.substr(begin == std::string::npos ? 0 : begin + 1, end + 1 - (begin == std::string::npos ? 0 : begin + 1));
  if (line.size() > 400) line.resize(400);
  return line;
}

// Holds the raw waitpid status together with what the child wrote to stderr.
struct Finished {
  int status = 0;
  std::string errors;
};

// Spawns args[0] with args as its argv, stdin on /dev/null and stderr into a pipe. It reads until
// end of file and only then reaps the child. stdout stays the host's own.
Result<Finished> run_and_wait(const std::vector<std::string>& args) {
  std::array<int, 2> pipe_fds{};
  // O_CLOEXEC keeps both ends out of the child, and dup2 clears that flag only on the child's fd
  // 2. The parent must close its write end after spawning, or the read loop would never see end of
  // file.
  if (::pipe2(pipe_fds.data(), O_CLOEXEC) != 0) return Error{std::string("pipe: ") + std::strerror(errno)};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so argv[0] must be a full path, as find_on_path provides.
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    return Error{std::string("pkexec could not be started: ") + std::strerror(spawned)};
  }
  Finished done;
  std::array<char, 4096> buffer{};
  for (;;) {
    // Reading continues after 65536 bytes have been kept, so a chatty child never blocks on a full
    // pipe. Those later bytes are dropped. One read can still overshoot the cap: at 65000 bytes, a
    // 4096-byte read leaves 69096.
    const auto n = ::read(pipe_fds[0], buffer.data(), buffer.size());
    if (n > 0) {
      if (done.errors.size() < 65536) done.errors.append(buffer.data(), static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(pipe_fds[0]);
  // Retried on EINTR. Any other failure is reported even though the child has run.
  while (::waitpid(pid, &done.status, 0) < 0) {
    if (errno != EINTR) return Error{std::string("waiting for pkexec: ") + std::strerror(errno)};
  }
  return done;
}

}  // namespace

// The helper must be an executable directly inside `installed`, and both paths must be plain
// absolute paths.
Result<Unit> install_with_admin_rights(const fs::path& helper, const fs::path& staged, const fs::path& installed) {
  if (!plain_absolute(helper) || !plain_absolute(staged) || helper.parent_path() != installed) {
    return Error{"the update cannot be installed with administrator rights from here"};
  }
  const auto pkexec = find_on_path("pkexec");
  if (!pkexec) {
    return Error{"the application folder " + installed.parent_path().string() +
                 " is not writable and pkexec is not available to ask for administrator rights"};
  }
  // The staged folder is the only path passed on, since the helper finds the application folder
  // from its own location.
  auto ran = run_and_wait({pkexec->string(), helper.string(), kInstallHelperFlag, staged.string()});
  if (!ran) return Error{ran.error()};
  const int status = ran.value().status;
  // The code reads exit status 126 as the administrator request being refused and 127 as the
  // request not being possible.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Unit{};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 126) {
    return Error{"administrator rights were refused: the update was not installed"};
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    return Error{"administrator rights could not be asked for: the update was not installed"};
  }
  // Any other end uses the last line on stderr, which run_install_helper writes as its error. When
  // stderr is empty, the raw status number is shown instead.
  const std::string why = last_line(ran.value().errors);
  return Error{"the update could not be installed with administrator rights: " +
               (why.empty() ? "the helper ended with status " + std::to_string(status) : why)};
}

// Returns nullopt when argv[1] is not the helper flag, so the caller goes on with normal startup.
// Otherwise it returns the exit code: 2 for wrong usage, 1 for failure, 0 for success.
std::optional<int> run_install_helper(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], kInstallHelperFlag) != 0) return std::nullopt;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s %s <unpacked release folder>\n", argv[0], kInstallHelperFlag);
    return 2;
  }
  // The application folder comes from /proc/self/exe, so under pkexec it is the folder of the
  // executable actually run.
  const fs::path self = executable_path();
  if (self.empty()) {
    std::fprintf(stderr, "the helper cannot tell where it is installed\n");
    return 1;
  }
  // The staged folder, the executable's folder and its file name are handed over, with
  // exchange_directories as the swap step.
  auto installed = updater::install_staged_copy(fs::path(argv[2]), self.parent_path(), self.filename().string(),
                                                exchange_directories);
  if (!installed) {
    std::fprintf(stderr, "%s\n", installed.error().c_str());
    return 1;
  }
  return 0;
}

}  // namespace corvane::platform
