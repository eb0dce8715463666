#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane::app {

// Command-line options of corvane-service.
struct Options {
  std::string host = "127.0.0.1";
  unsigned short port = 8787;
  std::filesystem::path dataDir = "var/data";
  std::optional<std::filesystem::path> webDir;
  bool seedDemo = false;
  bool faultInjection = false;
  bool help = false;
};

struct ParsedOptions {
  std::optional<Options> options;
  std::string error;  // set when options is empty
};

ParsedOptions parseOptions(const std::vector<std::string>& args);
std::string usage();

// Settings read from the environment. Secrets come only from here or from
// the data folder, never from the command line (which other users can see).
struct Settings {
  std::optional<std::string> tokenSecret;  // CORVANE_TOKEN_SECRET
  std::string corsOrigins;                 // CORVANE_CORS_ORIGINS, comma-separated
  std::string demoPassword = "corvane-demo";  // CORVANE_DEMO_PASSWORD
  // Where mailed links point; empty: the service's own http://HOST:PORT.
  std::string publicUrl;  // CORVANE_PUBLIC_URL
  // How long a user with no live socket still shows as online/away.
  std::chrono::milliseconds presenceGrace{15000};  // CORVANE_PRESENCE_GRACE_MS
  // How long a new call rings before it counts as missed.
  std::chrono::milliseconds callRing{45000};  // CORVANE_CALL_RING_MS
  // How long an HTTP connection may make no progress before it is closed.
  std::chrono::milliseconds httpIdleTimeout{30000};  // CORVANE_HTTP_IDLE_TIMEOUT_MS
  // Test runs only: new password hashes use the minimum cost (see auth/password.hpp).
  bool cheapPasswordHashes = false;  // CORVANE_TEST_CHEAP_PASSWORD_HASHES=1

  static Settings fromEnvironment();
};

}  // namespace corvane::app
