/*
 * Entry point of the service: parses the command line, printing usage and exiting 2 on a bad
 * option or 0 on --help, then reads the environment settings and runs the server until it stops;
 * any exception is logged and exits 1.
 */
#include <spdlog/spdlog.h>

#include <algorithm>
#include <iostream>
#include <thread>

#include "app/options.hpp"
#include "app/server.hpp"
#include "auth/password.hpp"

int main(int argc, char** argv) {
  using namespace corvane::app;
  auto parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::cerr << "corvane-service: " << parsed.error << "\n\n" << usage();
    return 2;
  }
  if (parsed.options->help) {
    std::cout << usage();
    return 0;
  }
  try {
    const auto settings = Settings::fromEnvironment();
    if (settings.cheapPasswordHashes) {
      corvane::auth::useMinimalPasswordHashCost(true);
      spdlog::warn("new passwords are hashed at the lowest cost (CORVANE_TEST_CHEAP_PASSWORD_HASHES): for test runs only");
    }
    Server server(*parsed.options, settings);
    // A reported count of 0 clamps to 2; 16 cores give 8.
    int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2U, 8U));
    server.run(threads, true);
  } catch (const std::exception& e) {
    spdlog::critical("corvane-service: {}", e.what());
    return 1;
  }
  return 0;
}
