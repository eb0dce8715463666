/*
 * Keeps the host's services in registration order and fans calls out over them. init_all stops at
 * the first failed init, and find returns the first service whose plugin name matches, or null.
 * page_ended and order visit every service in that order. The logging service attaches its sinks
 * to the shared logger during init and never fails.
 */
#include "core/services.h"

#include <cstdio>

namespace corvane {

void ServiceRegistry::add(std::unique_ptr<Service> service) { services_.push_back(std::move(service)); }

Result<Unit> ServiceRegistry::init_all(Logger& log) {
  for (const auto& service : services_) {
    auto result = service->init(log);
    // A failure "x" from the "updater service" becomes "updater service: x"; services after it
    // stay uninitialised.
    if (!result) return Error{std::string(service->title()) + ": " + result.error()};
  }
  return Unit{};
}

Service* ServiceRegistry::find(std::string_view plugin) const {
  for (const auto& service : services_) {
    if (service->plugin() == plugin) return service.get();
  }
  return nullptr;
}

void ServiceRegistry::page_ended() {
  for (const auto& service : services_) service->page_ended();
}

std::vector<std::string> ServiceRegistry::order() const {
  std::vector<std::string> names;
  for (const auto& service : services_) names.emplace_back(service->plugin());
  return names;
}

Result<Unit> LoggingService::init(Logger& log) {
  log.set_min_level(LogLevel::Debug);
  log.add_sink(std::make_unique<StdoutSink>());
  auto file = FileSink::open(options_.log_dir / options_.file_name, options_.max_file_bytes);
  if (file) {
    log.add_sink(std::move(file).value());
  } else {
    // The host stays usable without its log file; say so where it can be seen.
    std::fprintf(stderr, "corvane: %s\n", file.error().c_str());
  }
  // The web-view sink is added only when a callback was supplied.
  if (options_.forward_to_webview) log.add_sink(std::make_unique<CallbackSink>(options_.forward_to_webview));
  return Unit{};
}

void LoggingService::handle(std::string_view command, const nlohmann::json&, Reply reply) {
  reply(Error{"logging service has no command " + std::string(command)});
}

}  // namespace corvane
