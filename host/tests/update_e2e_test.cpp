// The whole update under a display: an installed host asks the reference
// service, downloads a signed newer release, installs it over its own folder
// and restarts into it; a release signed with another key is refused and the
// running version carries on.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#include "host_process.h"

namespace {

using corvane::test::Host;
using corvane::test::slurp;
using nlohmann::json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

std::string base64_file(const fs::path& file) {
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
class Service {
 public:
  explicit Service(const fs::path& data) : out_(data.parent_path() / "service.txt") {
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
  ~Service() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }

 private:
  fs::path out_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Check, then download and install; on success restart shortly after answering.
constexpr const char* kUpdateScript = R"JS(
  const host = window.__CORVANE_HOST__;
  const events = [];
  window.addEventListener("corvane:updater", (e) => events.push(e.detail.event));
  const update = await host.invoke("plugin:updater|check", {});
  if (!update) return { update: null };
  try {
    await host.invoke("plugin:updater|download_and_install", { rid: update.rid, onEvent: "e2e" });
  } catch (e) {
    return { version: update.version, error: e.message, events: [...new Set(events)] };
  }
  setTimeout(() => host.invoke("plugin:process|restart", {}), 300);
  return { version: update.version, installed: true, events: [...new Set(events)] };
)JS";

json result(Host& host, int nth, bool after_exit) {
  const auto line = host.wait_for_line("test script result: ", 180s, nth, after_exit);
  auto parsed = json::parse(line, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << line << "\n" << host.log();
  return parsed;
}

bool alive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

TEST(HostUpdate, InstallsASignedReleaseAndRestartsIntoIt) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run through scripts/test-all.sh";
  const fs::path root = fs::temp_directory_path() / ("corvane-update-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "keys");

  for (const char* key : {"release", "stranger"}) {
    ASSERT_EQ(run("minisign -G -W -f -p " + (root / "keys" / key).string() + ".pub -s " +
                  (root / "keys" / key).string() + ".key"),
              0);
  }
  // The installed application and the newer build that the release carries.
  fs::create_directories(root / "install" / "Corvane");
  fs::create_directories(root / "next");
  fs::copy_file(CORVANE_EXE, root / "install" / "Corvane" / "corvane");
  std::ofstream(root / "install" / "Corvane" / ".corvane-app") << "installed\n";
  fs::copy_file(CORVANE_NEXT_EXE, root / "next" / "corvane");
  const auto installed = root / "install" / "Corvane" / "corvane";
  const auto old_bytes = slurp(installed);
  auto make_release = [&](const char* key) {
    return run(std::string(CORVANE_MAKE_RELEASE) + " -a " + (root / "next").string() + " -v 0.1.87 -k " +
               (root / "keys" / key).string() + ".key -r " + (root / "service" / "releases").string() +
               " -n 'Test release'");
  };

  Service service(root / "service");
  ASSERT_NE(service.port(), 0) << slurp(root / "service.txt");
  const std::vector<std::string> env = {
      "CORVANE_UPDATE_ENDPOINT=http://127.0.0.1:" + std::to_string(service.port()) +
          "/main/api/desktop/update?current_version={{current_version}}&target={{target}}&arch={{arch}}",
      "CORVANE_UPDATE_PUBKEY=" + base64_file(root / "keys" / "release.pub"),
      std::string("CORVANE_TEST_SCRIPT=") + kUpdateScript};

  {
    // Signed by someone else: refused, nothing replaced, the old version keeps running.
    ASSERT_EQ(make_release("stranger"), 0);
    Host host(root, env, installed.string());
    ASSERT_TRUE(host.spawned());
    const json r = result(host, 1, false);
    EXPECT_EQ(r.value("version", ""), "0.1.87");
    EXPECT_EQ(r.value("error", ""), "the update was signed with a different key than the configured one");
    EXPECT_EQ(r.value("events", json::array()), (json{"Started", "Progress", "Finished"}));
    EXPECT_EQ(slurp(installed), old_bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "install"), fs::directory_iterator()), 1);
    EXPECT_EQ(host.quit(), 0) << "the old version was still running";
    EXPECT_NE(host.log().find("Corvane 0.1.86 starting"), std::string::npos);
  }
  {
    ASSERT_EQ(make_release("release"), 0);
    Host host(root, env, installed.string());
    ASSERT_TRUE(host.spawned());
    const json r = result(host, 1, false);
    EXPECT_EQ(r.value("installed", false), true) << r.dump();
    EXPECT_EQ(r.value("events", json::array()), (json{"Started", "Progress", "Finished"}));
    EXPECT_EQ(host.wait_exit(), 0) << host.log();

    // The new process: the new version, with nothing newer to offer.
    const auto started = host.wait_for_line("Corvane 0.1.87 starting (pid ", 120s, 1, true);
    ASSERT_NE(started, "<timeout>") << host.log();
    const pid_t next_pid = std::stoi(started);
    // Not our child: ended here whatever the checks below find.
    struct Stop {
      pid_t pid;
      ~Stop() {
        if (alive(pid)) ::kill(pid, SIGKILL);
      }
    } stop{next_pid};
    const json second = result(host, 2, true);
    EXPECT_TRUE(second.contains("update") && second["update"].is_null()) << second.dump();
    EXPECT_EQ(slurp(installed), slurp(root / "next" / "corvane"));
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "install"), fs::directory_iterator()), 1);

    EXPECT_TRUE(alive(next_pid));
    ::kill(next_pid, SIGTERM);
    for (int i = 0; i < 300 && alive(next_pid); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(alive(next_pid));
  }
  fs::remove_all(root);
}

}  // namespace
