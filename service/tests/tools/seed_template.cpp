// Seeds the demo workspace once into a folder that the service tests copy
// (see kSeedTemplateVariable in support.hpp). Usage: corvane_seed_template DIR
#include <spdlog/spdlog.h>

#include <exception>
#include <filesystem>
#include <iostream>

#include "../support.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: corvane_seed_template DIR\n";
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path dir(argv[1]);
  spdlog::set_level(spdlog::level::warn);
  try {
    // Written beside the final folder and renamed into place, so a test never
    // copies half a template.
    fs::path staging = dir;
    staging += ".partial";
    fs::remove_all(staging);
    fs::remove_all(dir);
    corvane::testing::writeSeedTemplate(staging);
    fs::rename(staging, dir);
  } catch (const std::exception& e) {
    std::cerr << "seed template failed: " << e.what() << "\n";
    return 1;
  }
  std::cout << "demo seed template written to " << dir.string() << "\n";
  return 0;
}
