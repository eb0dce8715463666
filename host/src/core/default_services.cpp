/*
 * Registers the host's services in one fixed sequence, moving each native facility into the
 * service that uses it; the updater and notification services share the same PageEvents.
 */
#include "core/default_services.h"

#include "core/recorder/recorder_service.h"

namespace corvane {

void register_default_services(ServiceRegistry& registry, Logger& log, NativeParts native, PageEvents& events,
                               ProcessControl& process, LoggingOptions logging) {
  registry.add(std::make_unique<updater::UpdaterService>(std::move(native.updater), events, log));
  registry.add(std::make_unique<ProcessService>(process, log));
  registry.add(std::make_unique<recorder::RecorderService>(std::move(native.recordings_dir),
                                                           std::move(native.open_capture), log));
  registry.add(std::make_unique<OpenerService>(std::move(native.opener), log));
  registry.add(std::make_unique<NotificationService>(std::move(native.notifier), log, &events));
  registry.add(std::make_unique<LoggingService>(std::move(logging)));
}

}  // namespace corvane
