#pragma once
// The updater service: check the endpoint, download with progress events,
// verify the minisign signature, install over the application folder.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/page_events.h"
#include "core/services.h"
#include "core/updater/install.h"
#include "core/updater/manifest.h"
#include "core/worker.h"

namespace corvane::updater {

// Event under which download progress reaches the page:
// detail = {"id": <the caller's channel>, "event": "Started"|"Progress"|"Finished", "data": {...}}.
inline constexpr const char* kProgressEvent = "corvane:updater";

struct UpdaterOptions {
  std::string endpoint;    // template with {{current_version}}, {{target}}, {{arch}}
  std::string public_key;  // Base64 of the minisign public key file
  std::string current_version;
  std::string target;  // "linux"
  std::string arch;    // "x86_64"
  std::filesystem::path app_dir;
  std::string executable_name;
  DirectorySwap swap;
  ElevatedInstall elevated_install = {};  // for an application folder the user cannot write
  std::size_t max_download_bytes = std::size_t{1} << 30;
};

// The arch name of this build, e.g. "x86_64" or "aarch64".
std::string build_arch();

class UpdaterService final : public Service {
 public:
  UpdaterService(UpdaterOptions options, PageEvents& events, Logger& log)
      : options_(std::move(options)), events_(events), log_(log) {}
  ~UpdaterService() override;
  std::string_view plugin() const override { return "updater"; }
  std::string_view title() const override { return "updater service"; }
  void handle(std::string_view command, const nlohmann::json& args, Reply reply) override;

 private:
  struct Pending {
    Release release;
    std::optional<std::string> verified_archive;  // set by "download"
  };
  void check(Reply reply);
  // Downloads and verifies; emits progress to `channel` when given.
  Result<std::string> download(const Release& release, const std::optional<std::string>& channel);
  Result<Unit> install(const std::string& archive);
  std::optional<Pending> find(const nlohmann::json& args);

  UpdaterOptions options_;
  PageEvents& events_;
  Logger& log_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::int64_t, Pending> pending_;  // by handle id
  std::int64_t next_id_ = 1;
  Worker worker_;  // last: jobs may use everything above
};

}  // namespace corvane::updater
