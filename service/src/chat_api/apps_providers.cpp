/*
 * Holds the fixed table of outside applications and the lookups over it. The table is built once,
 * on the first call to providers(), and lives for the rest of the program, so the pointers that
 * findBySegment and findByKey return stay valid; both lookups scan the table in order.
 * isConfigured reads an environment variable on every call rather than caching it.
 */
#include "chat_api/apps_providers.hpp"

#include <algorithm>
#include <cstdlib>

namespace corvane::chat_api::apps {

const std::vector<Provider>& providers() {
  // Trello allows one board and Drive and Calendar up to 5; a last field of 0 means no upper
  // bound. Event names are matched exactly as written here.
  static const std::vector<Provider> all{
      {"github", "github", "GitHub", "repositories", {"push", "pull_request", "issues"}, GrantKind::InstallationId, 0},
      {"google_drive",
       "google-drive",
       "Google Drive",
       "resources",
       {"google.workspace.drive.file.v3.added", "google.workspace.drive.file.v3.moved",
        "google.workspace.drive.file.v3.contentChanged", "google.workspace.drive.file.v3.renamed",
        "google.workspace.drive.file.v3.trashed", "google.workspace.drive.file.v3.untrashed",
        "google.workspace.drive.file.v3.deleted", "google.workspace.drive.comment.v3.created",
        "google.workspace.drive.comment.v3.edited"},
       GrantKind::Code,
       5},
      {"google_calendar", "google-calendar", "Google Calendar", "calendars", {"created", "updated", "cancelled"},
       GrantKind::Code, 5},
      {"vercel",
       "vercel",
       "Vercel",
       "projects",
       {"deployment.created", "deployment.ready", "deployment.error", "deployment.canceled", "deployment.promoted"},
       GrantKind::Code,
       0},
      {"railway", "railway", "Railway", "projects", {"deployment_status", "volume_alert", "resource_alert"},
       GrantKind::Code, 0},
      {"trello",
       "trello",
       "Trello",
       "boards",
       {"card_created", "card_moved", "card_updated", "comment_added", "member_changed", "attachment_added",
        "due_date_changed", "card_archived"},
       GrantKind::Token,
       1},
  };
  return all;
}

const Provider* findBySegment(std::string_view segment) {
  for (const auto& p : providers()) {
    if (p.segment == segment) return &p;
  }
  return nullptr;
}

const Provider* findByKey(std::string_view key) {
  for (const auto& p : providers()) {
    if (p.key == key) return &p;
  }
  return nullptr;
}

// An exact, case-sensitive comparison against the provider's event list.
bool isKnownEvent(const Provider& provider, std::string_view event) {
  return std::find(provider.events.begin(), provider.events.end(), event) != provider.events.end();
}

bool isConfigured(const Provider& provider) {
  // When the variable is unset, every provider counts as configured. Items are split on commas and
  // stripped of spaces, so 'github, google-drive' turns off GitHub and Google Drive, matched by
  // key or by segment.
  const char* raw = std::getenv("CORVANE_APPS_UNCONFIGURED");
  if (raw == nullptr) return true;
  std::string_view list(raw);
  while (!list.empty()) {
    auto comma = list.find(',');
    auto item = list.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (item == provider.key || item == provider.segment) return false;
    // That was the last item.
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return true;
}

}  // namespace corvane::chat_api::apps
