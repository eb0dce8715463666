#pragma once
// The host's six services, registered in their fixed order.
#include <filesystem>

#include "core/native_services.h"
#include "core/page_events.h"
#include "core/recorder/audio.h"
#include "core/services.h"
#include "core/updater/updater_service.h"

namespace corvane {

struct NativeParts {
  updater::UpdaterOptions updater;
  std::filesystem::path recordings_dir;
  recorder::OpenCapture open_capture;
  OpenerFacilities opener;
  Notifier notifier;
};

// updater, process, microphone recorder, opener, notification, logging.
void register_default_services(ServiceRegistry& registry, Logger& log, NativeParts native, PageEvents& events,
                               ProcessControl& process, LoggingOptions logging);

}  // namespace corvane
