#pragma once

#include <cstdint>

#include "db/database.hpp"

namespace corvane::seed {

// Demo Co's posts (headings, lists, code, one edited, one long) with comments
// by three members. Rows that exist are left alone, so running it again
// changes nothing. Runs inside the caller's transaction; `now` places the
// posts in the last few days.
void seedDemoPosts(db::Connection& conn, std::int64_t now);

}  // namespace corvane::seed
