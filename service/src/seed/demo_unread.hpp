#pragma once

#include <cstdint>

#include "db/database.hpp"

namespace corvane::seed {

// Something unread for every demo member right after start (three new lines
// in random, a direct message from Grace to Ada, a mention of Ada in
// engineering) and Margaret's status in Demo Co pausing notifications. Each
// line is added once, under a fixed id; a status set since is kept. Runs
// inside the caller's transaction, after the rest of the demo messages.
void seedDemoUnread(db::Connection& conn, std::int64_t now);

}  // namespace corvane::seed
