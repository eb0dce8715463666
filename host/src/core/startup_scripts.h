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
// Event the page receives for every host log record.
inline constexpr std::string_view kLogEventName = "corvane:log";

// Defines window.__CORVANE_HOST__ = { invoke(command, args) -> Promise }.
std::string bridge_script();

// Sends clicks on outward links (target "_blank", or Ctrl/Shift held) to the opener.
std::string link_interception_script();

// Dispatches the record to the page as a CustomEvent; safe for any message text.
std::string log_event_script(const LogRecord& record);

// Dispatches `name` with `detail` to the page as a CustomEvent.
std::string page_event_script(std::string_view name, const nlohmann::json& detail);

}  // namespace corvane
