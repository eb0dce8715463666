#pragma once

#include <cstdint>

#include "db/database.hpp"

namespace corvane::seed {

namespace demo_ids {
inline constexpr const char* kBoardProductLaunch = "0d000000-0000-4000-8000-000000000301";
inline constexpr const char* kBoardHiring = "0d000000-0000-4000-8000-000000000302";
inline constexpr const char* kBoardOrbitMission = "0d000000-0000-4000-8000-000000000303";
// Lists of "Product launch", in order.
inline constexpr const char* kListBacklog = "0d000000-0000-4000-8000-000000000311";
inline constexpr const char* kListInProgress = "0d000000-0000-4000-8000-000000000312";
inline constexpr const char* kListReview = "0d000000-0000-4000-8000-000000000313";
inline constexpr const char* kListDone = "0d000000-0000-4000-8000-000000000314";
// "Finalize onboarding flow": the card with a checklist, comments and a file.
inline constexpr const char* kCardOnboarding = "0d000000-0000-4000-a301-000000000007";
}  // namespace demo_ids

// Task boards of the demo workspaces: "Product launch" and "Hiring" in
// Demo Co, "Mission control" in Orbit Labs. A board that exists already is
// left alone. Runs inside the caller's transaction; due dates are placed
// around `now` so that some are overdue and some still ahead.
void seedDemoTasks(db::Connection& conn, std::int64_t now);

}  // namespace corvane::seed
