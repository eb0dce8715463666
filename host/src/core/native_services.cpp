#include "core/native_services.h"

#include <spawn.h>
#include <unistd.h>

#include <cstring>

#include "core/permissions.h"

extern char** environ;

namespace corvane {
namespace {

std::optional<std::string> string_arg(const nlohmann::json& args, const char* key) {
  const auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

Result<nlohmann::json> done(const Result<Unit>& r) {
  if (!r) return Error{r.error()};
  return nlohmann::json(nullptr);
}

}  // namespace

// --- notifications -----------------------------------------------------------

std::string NotificationService::permission() const {
  return notifier_.available && notifier_.available() ? "granted" : "denied";
}

void NotificationService::send(Notice notice, std::function<void(Result<Unit>)> finished) {
  worker_.post([this, notice = std::move(notice), finished = std::move(finished)]() mutable {
    auto shown = permission() != "granted" ? Result<Unit>(Error{"notifications are not available"})
                                           : notifier_.show(std::move(notice));
    // Titles and bodies are message content: they stay out of the log.
    if (shown) {
      log_.debug("corvane::notification", "notification shown");
    } else {
      log_.warn("corvane::notification", "notification not shown: " + shown.error());
    }
    finished(std::move(shown));
  });
}

namespace {
// The page gets this record back on a click; it names what to open, nothing more.
constexpr std::size_t kMaxNotificationData = 4096;
}  // namespace

void NotificationService::handle(std::string_view command, const nlohmann::json& args, Reply reply) {
  if (command == "is_permission_granted") {
    reply(nlohmann::json(permission() == "granted"));
  } else if (command == "request_permission" || command == "permission_state") {
    reply(nlohmann::json(permission()));
  } else if (command == "notify") {
    const auto title = string_arg(args, "title");
    if (!title || title->empty()) {
      reply(Error{"a notification needs a title"});
      return;
    }
    if (args.contains("body") && !args["body"].is_null() && !args["body"].is_string()) {
      reply(Error{"a notification body must be text"});
      return;
    }
    nlohmann::json data = nullptr;
    if (const auto it = args.find("data"); it != args.end() && !it->is_null()) {
      if (!it->is_object() || it->dump().size() > kMaxNotificationData) {
        reply(Error{"notification data must be a small record"});
        return;
      }
      data = *it;
    }
    Notice notice{*title, string_arg(args, "body").value_or(""), {}};
    notice.clicked = [this, data = std::move(data)] {
      present();
      if (events_ != nullptr) events_->emit(kNotificationEventName, {{"action", "click"}, {"data", data}});
    };
    send(std::move(notice), [reply = std::move(reply)](Result<Unit> r) { reply(done(r)); });
  } else {
    reply(Error{"notification service has no command " + std::string(command) + " on this platform"});
  }
}

// --- opener ------------------------------------------------------------------

bool is_openable_url(std::string_view url) {
  const auto scheme = url_scheme(url);
  if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "tel") return false;
  // Control characters have no place in an address handed to another program.
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

void OpenerService::handle(std::string_view command, const nlohmann::json& args, Reply reply) {
  if (command == "open_url") {
    const auto url = string_arg(args, "url");
    if (!url) {
      reply(Error{"open_url needs a url"});
      return;
    }
    if (const auto with = args.find("with"); with != args.end() && !with->is_null()) {
      reply(Error{"opening with a chosen application is not allowed"});
      return;
    }
    if (!is_openable_url(*url)) {
      const auto scheme = url_scheme(*url);
      const bool allowed_scheme = scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
      reply(Error{scheme.empty()     ? std::string("not an address that can be opened")
                  : allowed_scheme ? std::string("the url contains control characters")
                                   : "the url scheme \"" + scheme + "\" is not allowed"});
      return;
    }
    worker_.post([this, url = *url, reply = std::move(reply)] {
      auto opened = facilities_.open_url(url);
      // Only the scheme is logged: addresses can carry tokens.
      if (opened) {
        log_.info("corvane::opener", "opened a " + url_scheme(url) + " address");
      } else {
        log_.warn("corvane::opener", "opening a " + url_scheme(url) + " address failed: " + opened.error());
      }
      reply(done(opened));
    });
    return;
  }
  if (command == "reveal_item_in_dir") {
    const auto path = string_arg(args, "path");
    std::error_code ec;
    if (!path || !std::filesystem::path(*path).is_absolute() || !std::filesystem::exists(*path, ec)) {
      reply(Error{"reveal_item_in_dir needs the absolute path of an existing item"});
      return;
    }
    worker_.post([this, path = *path, reply = std::move(reply)] { reply(done(facilities_.reveal_item(path))); });
    return;
  }
  reply(Error{"opener service has no command " + std::string(command)});
}

// --- process -----------------------------------------------------------------

void ProcessService::handle(std::string_view command, const nlohmann::json& args, Reply reply) {
  if (command == "exit") {
    const auto code = args.contains("code") && args["code"].is_number_integer() ? args["code"].get<int>() : 0;
    log_.info("corvane::process", "exit requested with status " + std::to_string(code));
    reply(nlohmann::json(nullptr));
    control_.request(ProcessControl::Ending::Exit, code);
    return;
  }
  if (command == "restart") {
    log_.info("corvane::process", "restart requested");
    reply(nlohmann::json(nullptr));
    control_.request(ProcessControl::Ending::Restart);
    return;
  }
  reply(Error{"process service has no command " + std::string(command)});
}

Result<Unit> spawn_detached(const std::filesystem::path& executable) {
  // The caller exits right after, so the new process is handed to init and is never waited for here.
  pid_t pid = 0;
  std::string exe = executable.string();
  char* argv[] = {exe.data(), nullptr};
  const int rc = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) return Error{"cannot start " + exe + ": " + std::strerror(rc)};
  return Unit{};
}

}  // namespace corvane
