#pragma once

namespace corvane::app {
struct Services;
}

namespace corvane::seed {

namespace demo_ids {
inline constexpr const char* kNewhireInvitation = "0d000000-0000-4000-8000-000000000301";
inline constexpr const char* kExpiredInvitation = "0d000000-0000-4000-8000-000000000302";
inline constexpr const char* kHedyRequest = "0d000000-0000-4000-8000-000000000311";
inline constexpr const char* kAlanRequest = "0d000000-0000-4000-8000-000000000312";
inline constexpr const char* kMargaretOrbitRequest = "0d000000-0000-4000-8000-000000000313";
}  // namespace demo_ids

// Pending invitations and access requests for the demo workspaces, so the
// administration screens have something to show. Missing rows only; the
// invitation mail goes out when its invitation is created.
void seedDemoAdministration(app::Services& s);

}  // namespace corvane::seed
