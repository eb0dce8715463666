// Launches the real `corvane` executable in a display, twice, with temporary
// data and log folders, and checks what a user (and the interface) would see.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stands in for a service on 127.0.0.1: answers every request with "pong" and
// CORS for the interface's origin, and keeps the request heads it saw.
class LocalService {
 public:
  LocalService() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len);
    ::listen(fd_, 8);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LocalService() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  int port() const { return port_; }
  std::string heads() {
    std::lock_guard lock(mutex_);
    return heads_;
  }

 private:
  void serve() {
    for (;;) {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      std::string head;
      char buf[2048];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const auto n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard lock(mutex_);
        heads_ += head;
      }
      const std::string answer =
          "HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: corvane://app\r\nContent-Type: text/plain\r\n"
          "Content-Length: 4\r\nConnection: close\r\n\r\npong";
      ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::string heads_;
};

class Host {
 public:
  Host(const fs::path& root, std::vector<std::string> extra_env)
      : log_(root / "state/com.corvane.desktop/logs/Corvane.log"), start_(slurp(log_).size()) {
    std::vector<std::string> env = {
        "XDG_DATA_HOME=" + (root / "data").string(), "XDG_STATE_HOME=" + (root / "state").string(),
        "XDG_CACHE_HOME=" + (root / "cache").string(), "WEBKIT_DISABLE_COMPOSITING_MODE=1", "NO_AT_BRIDGE=1"};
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
    char exe[] = CORVANE_EXE;
    char* argv[] = {exe, nullptr};
    spawned_ = posix_spawn(&pid_, exe, &actions, nullptr, argv, envp.data()) == 0;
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

  // The log line that starts with `prefix`, once it appears.
  std::string wait_for_line(const std::string& prefix, std::chrono::seconds timeout = 120s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto text = log();
      if (const auto at = text.find(prefix); at != std::string::npos) {
        const auto end = text.find('\n', at);
        if (end != std::string::npos) return text.substr(at + prefix.size(), end - at - prefix.size());
      }
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "<exited>";
      }
      std::this_thread::sleep_for(100ms);
    }
    return "<timeout>";
  }

  // SIGTERM quits like Ctrl+Q; the exit status is returned.
  int quit(std::chrono::seconds timeout = 30s) {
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
  bool spawned_ = false;
};

// Async function bodies run by the host after the first load (its test hook).
constexpr const char* kFirstRun = R"JS(
  const host = window.__CORVANE_HOST__;
  const outcome = async (p) => { try { return "resolved: " + JSON.stringify(await p); } catch (e) { return "rejected: " + e.message; } };
  // Which synthetic clicks the host's link interception takes over. A listener
  // added after the host's sees its decision, then keeps the page from navigating.
  const clickLinks = () => {
    let taken = null;
    window.addEventListener("click", (e) => { taken = e.defaultPrevented; e.preventDefault(); });
    return [
      ["https://example.com/a", "_blank", {}],
      ["https://example.com/b", "", { ctrlKey: true }],
      ["https://example.com/c", "", {}],
      ["https://example.com/d", "_blank", { metaKey: true }],
      ["ftp://example.com/e", "_blank", {}],
    ].map(([href, target, keys]) => {
      const a = document.body.appendChild(document.createElement("a"));
      a.href = href;
      a.target = target;
      const inner = a.appendChild(document.createElement("span"));
      inner.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...keys }));
      a.remove();
      return taken;
    });
  };
  const result = {
    // the address the document was requested at (the interface may rewrite location afterwards)
    requested: performance.getEntriesByType("navigation")[0].name,
    title: document.title,
    hasRoot: document.getElementById("root") !== null,
    userAgent: navigator.userAgent,
    bridge: typeof (host && host.invoke),
    log: await outcome(host.invoke("plugin:log|log", { level: 3, message: "from the page" })),
    updater: await outcome(host.invoke("plugin:updater|check", {})),
    ftp: await outcome(host.invoke("plugin:opener|open_url", { url: "ftp://example.com/x" })),
    links: clickLinks(),
    fetch: await outcome(fetch("http://127.0.0.1:__PORT__/ping").then((r) => r.text())),
  };
  localStorage.setItem("token", "smoke-token");
  document.cookie = "sidebar_state=false; path=/; max-age=604800";
  result.cookieNow = document.cookie;
  return result;
)JS";

constexpr const char* kSecondRun = R"JS(
  return { token: localStorage.getItem("token"), cookie: document.cookie };
)JS";

json result_of(Host& host) {
  const auto line = host.wait_for_line("test script result: ");
  auto parsed = json::parse(line, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << line << "\n" << host.log();
  return parsed;
}

TEST(HostSmoke, LoadsTheInterfaceAndGuardsTheBridge) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run through scripts/test-all.sh";
  const fs::path root = fs::temp_directory_path() / ("corvane-smoke-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);

  {
    LocalService service;
    std::string script = kFirstRun;
    script.replace(script.find("__PORT__"), 8, std::to_string(service.port()));
    Host host(root, {"CORVANE_START_PATH=/select-workspace", "CORVANE_TEST_SCRIPT=" + script});
    ASSERT_TRUE(host.spawned());
    EXPECT_TRUE(host.wait_for_line("main frame loaded: ").starts_with("corvane://app/"));
    const json r = result_of(host);
    EXPECT_EQ(r.value("title", ""), "Corvane");  // the index document answered the route
    EXPECT_TRUE(r.value("hasRoot", false));
    EXPECT_EQ(r.value("requested", ""), "corvane://app/select-workspace");
    EXPECT_EQ(r.value("userAgent", ""),
              "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
              "Version/17.4 Safari/605.1.15");
    EXPECT_EQ(r.value("bridge", ""), "function");
    EXPECT_EQ(r.value("log", ""), "rejected: plugin:log|log is not allowed");
    EXPECT_EQ(r.value("updater", ""), "rejected: updater service is not available yet");
    EXPECT_EQ(r.value("ftp", ""), "rejected: plugin:opener|open_url: the url scheme \"ftp\" is not allowed");

    // The page reaches a local service from its custom scheme, as a Safari 17.4 from "corvane://app".
    EXPECT_EQ(r.value("fetch", ""), "resolved: \"pong\"");
    const auto heads = service.heads();
    EXPECT_NE(heads.find("Origin: corvane://app\r\n"), std::string::npos) << heads;
    EXPECT_NE(heads.find("User-Agent: Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, "
                         "like Gecko) Version/17.4 Safari/605.1.15\r\n"),
              std::string::npos)
        << heads;

    EXPECT_EQ(r.value("links", json::array()), (json{true, true, false, false, false}));

    const auto log = host.log();
    EXPECT_NE(log.find("refused plugin:log|log from window \"main\""), std::string::npos) << log;
    EXPECT_EQ(log.find("from the page"), std::string::npos) << "the page wrote into the host log";
    EXPECT_NE(log.find("refused open_url: opener service is not available yet"), std::string::npos) << log;

    // Let the window paint, then keep a picture of it.
    std::this_thread::sleep_for(1500ms);
    fs::create_directories(CORVANE_ARTIFACTS);
    const fs::path shot = fs::path(CORVANE_ARTIFACTS) / "host-smoke.png";
    fs::remove(shot);
    const std::string cmd = "import -window root '" + shot.string() + "' 2>/dev/null || xwd -root -silent -out '" +
                            (fs::path(CORVANE_ARTIFACTS) / "host-smoke.xwd").string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(host.quit(), 0);
  }
  {
    // A restart keeps local storage: a signed-in session survives.
    Host host(root, {std::string("CORVANE_TEST_SCRIPT=") + kSecondRun});
    ASSERT_TRUE(host.spawned());
    EXPECT_TRUE(host.wait_for_line("main frame loaded: ").starts_with("corvane://app/"));
    const json r = result_of(host);
    EXPECT_EQ(r.value("token", ""), "smoke-token");
    std::printf("sidebar_state after restart: \"%s\"\n", r.value("cookie", "").c_str());
    EXPECT_EQ(host.quit(), 0);
  }
  fs::remove_all(root);
}

}  // namespace
