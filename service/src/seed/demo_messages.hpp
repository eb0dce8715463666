#pragma once

#include <cstdint>

#include "db/database.hpp"

namespace corvane::seed {

// Messages of the demo channels (a long "history" channel, a few lines in
// "general" and "leadership"), profile details and a workspace status. A
// channel that already has messages is left alone, so running it again
// changes nothing. Runs inside the caller's transaction; `now` places the
// history so that its last days are recent.
void seedDemoMessages(db::Connection& conn, std::int64_t now);

}  // namespace corvane::seed
