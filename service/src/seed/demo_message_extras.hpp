#pragma once

#include <cstdint>

#include "db/database.hpp"

namespace corvane::seed {

// Fixed ids of the seeded message extras, for tests and scripts.
namespace demo_extras_ids {
inline constexpr const char* kWelcomeMessage = "0d000000-0000-4000-9201-000000000001";  // pinned, reacted to
inline constexpr const char* kFreezeMessage = "0d000000-0000-4000-9201-000000000007";   // thread, ada's bookmark
inline constexpr const char* kFreezeReply1 = "0d000000-0000-4000-a201-000000000001";
inline constexpr const char* kLunchPoll = "0d000000-0000-4000-9202-000000000900";
}  // namespace demo_extras_ids

// Reactions, a three-reply thread, a pin and a bookmark in "general", and a
// poll with two votes in "random". Each group is added once (databases seeded
// before these existed gain them on the next start); changes users made since
// are kept.
void seedDemoMessageExtras(db::Connection& conn, std::int64_t now);

}  // namespace corvane::seed
