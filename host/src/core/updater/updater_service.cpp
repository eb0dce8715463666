/*
 * Runs the updater's commands on a background worker. "check" fetches and reads the manifest and
 * records the offered release under a new numeric handle. "download", "install" and
 * "download_and_install" look that handle up and run download, verification and installation.
 * Handles live in pending_ under mutex_, because handle (through find) and the worker jobs both
 * touch it. download emits progress to an optional channel and accepts the body only after
 * verify_minisign and check_signed_release pass. stopping_ is handed to every fetch as its cancel
 * flag and is set by the destructor.
 */
#include "core/updater/updater_service.h"

#include "core/updater/http_fetch.h"
#include "core/updater/minisign.h"

namespace corvane::updater {
namespace {

constexpr std::string_view kTarget = "corvane::updater";

// Gives nullopt both when the key is missing and when it is not a string, so a non-string
// "onEvent" means no progress events.
std::optional<std::string> string_arg(const nlohmann::json& args, const char* key) {
  const auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

// Chosen at compile time; "unknown" goes into the endpoint and the platform key, for example
// "linux-unknown".
std::string build_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "i686";
#elif defined(__arm__)
  return "armv7";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "unknown";
#endif
}

// worker_, declared last, is destroyed first and joins its thread; setting stopping_ beforehand
// lets a fetch that is still running see its cancel flag.
UpdaterService::~UpdaterService() { stopping_ = true; }

void UpdaterService::handle(std::string_view command, const nlohmann::json& args, Reply reply) {
  if (command == "check") {
    worker_.post([this, reply = std::move(reply)]() mutable { check(std::move(reply)); });
    return;
  }
  if (command == "download" || command == "download_and_install" || command == "install") {
    // "download" only downloads, "install" only installs, and "download_and_install" does both.
    const bool downloads = command != "install";
    const bool installs = command != "download";
    // The handle stays valid: a failed installation may be retried with it.
    auto pending = find(args);
    if (!pending) {
      reply(Error{"no update with this handle: check for updates first"});
      return;
    }
    // "install" alone needs an archive that an earlier "download" verified and stored.
    if (!downloads && !pending->verified_archive) {
      reply(Error{"the update has not been downloaded yet"});
      return;
    }
    const auto channel = string_arg(args, "onEvent");
    const auto id = args.value("rid", std::int64_t{0});
    // `pending` is a copy, so the job runs without holding mutex_.
    worker_.post([this, pending = std::move(*pending), channel, id, downloads, installs,
                  reply = std::move(reply)]() mutable {
      std::string archive;
      if (downloads) {
        auto got = download(pending.release, channel);
        if (!got) {
          log_.warn(kTarget, "update " + pending.release.version + " refused: " + got.error());
          reply(Error{got.error()});
          return;
        }
        archive = std::move(got).value();
      } else {
        archive = std::move(*pending.verified_archive);
      }
      if (!installs) {
        std::lock_guard lock(mutex_);
        // Stores the archive under the same handle, where a later "install" finds it.
        pending_[id].verified_archive = std::move(archive);
        reply(nlohmann::json(nullptr));
        return;
      }
      // A failed install leaves the handle and any stored archive in place, so it can be retried.
      if (auto installed = install(archive); !installed) {
        log_.error(kTarget, "installing " + pending.release.version + " failed: " + installed.error());
        reply(Error{installed.error()});
        return;
      }
      log_.info(kTarget, "installed " + pending.release.version + " into " + options_.app_dir.string());
      reply(nlohmann::json(nullptr));
    });
    return;
  }
  reply(Error{"updater service has no command " + std::string(command)});
}

// Returns a copy of the entry, or nullopt when "rid" is missing, is not an integer or names no
// handle.
std::optional<UpdaterService::Pending> UpdaterService::find(const nlohmann::json& args) {
  const auto rid = args.find("rid");
  if (rid == args.end() || !rid->is_number_integer()) return std::nullopt;
  std::lock_guard lock(mutex_);
  const auto it = pending_.find(rid->get<std::int64_t>());
  if (it == pending_.end()) return std::nullopt;
  return it->second;
}

void UpdaterService::check(Reply reply) {
  const auto url = expand_endpoint(options_.endpoint,
                                   {options_.current_version, options_.target, options_.arch});
  FetchRequest request;
  request.url = url;
  request.accept = "application/json";
  request.user_agent = "Corvane/" + options_.current_version;
  // A manifest is capped at 1 << 20 = 1048576 bytes.
  request.max_bytes = 1 << 20;
  request.cancelled = &stopping_;
  auto response = http_get(request);
  if (!response) {
    log_.warn(kTarget, "update check failed: " + response.error());
    reply(Error{response.error()});
    return;
  }
  auto release = read_manifest(static_cast<int>(response.value().status), response.value().body,
                               options_.current_version, options_.target + "-" + options_.arch);
  if (!release) {
    log_.warn(kTarget, "update check failed: " + release.error());
    reply(Error{release.error()});
    return;
  }
  // An empty optional means 204 or a version that is not newer; the reply is null.
  if (!release.value()) {
    log_.info(kTarget, "no update available");
    reply(nlohmann::json(nullptr));
    return;
  }
  const Release& found = *release.value();
  std::int64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    // Handles start at 1 and only grow, and each check that finds an update adds a new entry, even
    // for the same version.
    id = next_id_++;
    pending_[id] = Pending{found, std::nullopt};
  }
  log_.info(kTarget, "update available: " + found.version);
  // An empty date or empty notes become null, and "rawJson" is always an empty object.
  reply(nlohmann::json{{"rid", id},
                       {"currentVersion", options_.current_version},
                       {"version", found.version},
                       {"date", found.pub_date.empty() ? nlohmann::json(nullptr) : nlohmann::json(found.pub_date)},
                       {"body", found.notes.empty() ? nlohmann::json(nullptr) : nlohmann::json(found.notes)},
                       {"rawJson", nlohmann::json::object()}});
}

Result<std::string> UpdaterService::download(const Release& release, const std::optional<std::string>& channel) {
  auto emit = [&](const char* event, nlohmann::json data) {
    // No events are sent when the caller gave no channel.
    if (channel) events_.emit(kProgressEvent, {{"id", *channel}, {"event", event}, {"data", std::move(data)}});
  };
  FetchRequest request;
  request.url = release.url;
  request.accept = "application/octet-stream";
  request.user_agent = "Corvane/" + options_.current_version;
  request.max_bytes = options_.max_download_bytes;
  request.cancelled = &stopping_;
  request.on_start = [&](std::optional<std::uint64_t> length) {
    emit("Started", length ? nlohmann::json{{"contentLength", *length}} : nlohmann::json::object());
  };
  request.on_piece = [&](std::size_t n) { emit("Progress", {{"chunkLength", n}}); };
  auto response = http_get(request);
  if (!response) return Error{response.error()};
  const long status = response.value().status;
  // A non-2xx answer is refused before verification, so "Finished" is emitted only for 2xx.
  if (status < 200 || status > 299) return Error{"Download request failed with status: " + std::to_string(status)};
  emit("Finished", nlohmann::json::object());

  // The body counts as verified only against the configured public key; the trusted comment comes
  // back on success.
  auto verified = verify_minisign(response.value().body, release.signature, options_.public_key);
  if (!verified) return Error{verified.error()};
  // A genuine archive of another (older) release must not pass as this one.
  if (auto bound = check_signed_release(verified.value(), release.version, options_.target + "-" + options_.arch,
                                        options_.current_version);
      !bound) {
    return Error{bound.error()};
  }
  log_.info(kTarget, "downloaded and verified " + release.version + " (" +
                         std::to_string(response.value().body.size()) + " bytes)");
  return std::move(response.value().body);
}

// The swap and the elevated install step come from the options, and install_archive decides
// between them.
Result<Unit> UpdaterService::install(const std::string& archive) {
  return install_archive(archive, options_.app_dir, options_.executable_name, options_.swap,
                         options_.elevated_install);
}

}  // namespace corvane::updater
