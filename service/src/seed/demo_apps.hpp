#pragma once

#include "app/services.hpp"

namespace corvane::seed {

// Demo app connections (Ada's GitHub routed into engineering with a legacy
// subscription and earlier app messages; Grace's Trello routed into random)
// and about sixty shared files across Demo Co's conversations, their bodies
// written to the cdn folder. Needs the app sealer and cdn folder set; runs
// once (existing rows are left alone).
void seedDemoAppsAndFiles(app::Services& services);

namespace demo_ids {
inline constexpr const char* kAdaGitHubConnection = "0d000000-0000-4000-8000-000000000501";
inline constexpr const char* kGraceTrelloConnection = "0d000000-0000-4000-8000-000000000502";
}  // namespace demo_ids

}  // namespace corvane::seed
