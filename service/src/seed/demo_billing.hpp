#pragma once

#include <cstdint>

#include "db/database.hpp"

namespace corvane::seed {

namespace demo_ids {
// A workspace still waiting for its owner to choose a plan.
inline constexpr const char* kLumenWorks = "0d000000-0000-4000-8000-000000000003";
inline constexpr const char* kLumenGeneral = "0d000000-0000-4000-8000-000000000221";
inline constexpr const char* kLumenAssistant = "0d000000-0000-4000-8000-000000000222";
}  // namespace demo_ids

// Paid "team" subscriptions for Demo Co and Orbit Labs, and Lumen Works
// (Margaret owner, Linus member) without a plan. `joinedAt` orders the new
// memberships after the accounts' existing ones.
void seedDemoBilling(db::Connection& conn, std::int64_t base, std::int64_t joinedAt);

}  // namespace corvane::seed
