#pragma once

#include <cstdint>

#include "db/database.hpp"

namespace corvane::seed {

// Two past calls between Ada and Grace (one answered, 12m 4s; one missed),
// matching the notices in their direct conversation. Fixed ids, so running
// it again changes nothing. Runs inside the caller's transaction.
void seedDemoCalls(db::Connection& conn, std::int64_t now);

}  // namespace corvane::seed
