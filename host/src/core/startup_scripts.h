#pragma once
// Scripts the host installs into the web view at document start, before any
// page script runs, and the script that forwards a log record to the page.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "core/logger.h"

namespace corvane {

// Name of the script message channel the bridge object posts to.
inline constexpr std::string_view kBridgeChannel = "corvane";
// Name of the channel the page posts its session storage and cookies to.
inline constexpr std::string_view kPageStateChannel = "corvaneState";
// Name of the channel on which the interface announces its own camera and
// microphone requests ("begin" before, "end" once settled).
inline constexpr std::string_view kMediaChannel = "corvaneMedia";
// Event the page receives for every host log record.
inline constexpr std::string_view kLogEventName = "corvane:log";

// Defines window.__CORVANE_HOST__ = { invoke(command, args) -> Promise } and
// announces the document's camera and microphone requests. `key` is the
// PageKey that every message opens with; only the main frame gets this script.
std::string bridge_script(std::string_view key);

// Mirrors session storage and cookies to the host (see PageState) and serves
// document.cookie from the mirrored jar. `snapshot` is PageState::snapshot();
// with `restore_session` an empty session storage is first filled from it.
std::string page_state_script(const nlohmann::json& snapshot, bool restore_session, std::string_view key);

// Sends clicks on outward links (target "_blank", or Ctrl/Shift held) to the opener.
std::string link_interception_script();

// Dispatches the record to the page as a CustomEvent; safe for any message text.
std::string log_event_script(const LogRecord& record);

// Dispatches `name` with `detail` to the page as a CustomEvent.
std::string page_event_script(std::string_view name, const nlohmann::json& detail);

}  // namespace corvane
