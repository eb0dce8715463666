#pragma once

#include <cstdint>

#include "db/database.hpp"

namespace corvane::seed {

// A busy ten days in Demo Co's #engineering as seen from Ada's activity feed:
// mentions, @channel and @here, keyword matches of her keyword "release",
// replies in her threads and reactions to her messages, the older ones read.
// The entries come from the same producer as live ones. Left alone when
// #engineering already has messages, so running it again changes nothing.
// Runs inside the caller's transaction.
void seedDemoActivity(db::Connection& conn, std::int64_t now);

}  // namespace corvane::seed
