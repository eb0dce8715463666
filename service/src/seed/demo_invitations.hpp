#pragma once

namespace corvane::app {
struct Services;
}

namespace corvane::seed {

namespace demo_ids {
inline constexpr const char* kLinusOrbitInvitation = "0d000000-0000-4000-8000-000000000321";
inline constexpr const char* kNovaDemoInvitation = "0d000000-0000-4000-8000-000000000322";
inline constexpr const char* kNovaOrbitInvitation = "0d000000-0000-4000-8000-000000000323";
// Created by Margaret; its setup failed, so it waits for repair.
inline constexpr const char* kNebulaStudio = "0d000000-0000-4000-8000-000000000003";
}  // namespace demo_ids

// Invitations seen from the invitee's side: Linus is invited to Orbit Labs by
// Grace, Nova (no workspace yet) to Demo Co and Orbit Labs, and Margaret owns
// "Nebula Studio", whose setup failed. Missing rows only.
void seedDemoInvitations(app::Services& s);

}  // namespace corvane::seed
