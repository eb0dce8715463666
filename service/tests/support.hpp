#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "app/server.hpp"

namespace corvane::testing {

// A fresh folder under the system temp dir, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct HttpResult {
  int status = 0;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
  nlohmann::json json() const;
  std::string header(const std::string& lowerName) const;
};

struct ServerSetup {
  bool seedDemo = true;
  bool faultInjection = true;
  bool withWeb = true;
  // Off for a test of what seeding writes from the server's own address: the
  // copied template carries the address of the server that wrote it.
  bool seedFromTemplate = true;
  std::optional<std::chrono::milliseconds> httpIdleTimeout = std::nullopt;
};

// A real service on 127.0.0.1 with an ephemeral port, a temporary data folder
// and (optionally) a small built interface, running on background threads.
class TestServer {
 public:
  explicit TestServer(ServerSetup setup = {});
  ~TestServer();

  unsigned short port() const { return server_->port(); }
  app::Services& services() { return server_->services(); }
  app::Server& server() { return *server_; }
  const std::filesystem::path& dataDir() const { return data_.path(); }
  const std::filesystem::path& root() const { return root_.path(); }

  HttpResult request(const std::string& method, const std::string& target,
                     const std::optional<std::string>& body = std::nullopt,
                     const std::map<std::string, std::string>& headers = {});
  // JSON request with an optional bearer token.
  HttpResult call(const std::string& method, const std::string& target,
                  const std::optional<nlohmann::json>& body = std::nullopt,
                  const std::string& token = "");
  // Signs in a demo account and returns its token (bound as login decides).
  std::string login(const std::string& email, bool explicitSelection = false);
  // A token for `email` bound to `orgId` via switch-org.
  std::string tokenFor(const std::string& email, const std::string& orgId);

 private:
  TempDir root_;
  TempDir data_;
  std::unique_ptr<app::Server> server_;
  std::thread thread_;
};

inline constexpr const char* kDemoPassword = "corvane-demo";

// Seeding the demo workspace is most of a test's start-up under the
// sanitizers, so ctest seeds one data folder first (see
// tools/seed_template.cpp) and names it in this variable; a TestServer that
// wants the demo copies it instead of seeding again. Without the variable, or
// when the folder is not complete, the server seeds as usual.
inline constexpr const char* kSeedTemplateVariable = "CORVANE_TEST_SEED_TEMPLATE";

// Seeds the demo into `dir` (created, must not exist yet) the way a
// TestServer would, and leaves the database closed so the folder can be copied.
void writeSeedTemplate(const std::filesystem::path& dir);

}  // namespace corvane::testing
