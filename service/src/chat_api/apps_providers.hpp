#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::chat_api::apps {

// How a provider's consent returns its grant: GitHub an installation id,
// Trello a token in the fragment, the others an OAuth code.
enum class GrantKind { InstallationId, Code, Token };

// The six outside applications, in their fixed order.
struct Provider {
  std::string_view key;      // "google_drive"
  std::string_view segment;  // "google-drive"
  std::string_view name;     // "Google Drive"
  std::string_view resourceKind;  // path word and answer field: "repositories", "resources", ...
  std::vector<std::string_view> events;
  GrantKind grant = GrantKind::Code;
  // Resources per route: Drive and Calendar take 1..5, Trello one board,
  // the others at least one.
  std::size_t maxResources = 0;  // 0: no upper bound
};

const std::vector<Provider>& providers();
const Provider* findBySegment(std::string_view segment);
const Provider* findByKey(std::string_view key);
bool isKnownEvent(const Provider& provider, std::string_view event);

// False when the provider's key or segment is named in CORVANE_APPS_UNCONFIGURED
// (a comma-separated list), read on every call so tests can change it.
bool isConfigured(const Provider& provider);

}  // namespace corvane::chat_api::apps
