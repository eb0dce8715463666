#pragma once

#include <cstdint>

#include "app/services.hpp"
#include "db/database.hpp"

namespace corvane::seed {

// Inside the demo seed's transaction: the fixed assistant conversations
// belong to their creators (Ada in Demo Co, Grace in Orbit Labs), and the
// design channel gets links shared in the last few hours.
void seedDemoAssistantData(db::Connection& conn, std::int64_t now);

// Once the public address is known: two earlier questions of Ada's in her
// assistant conversation, with the answers they got.
void seedDemoAssistant(app::Services& services);

}  // namespace corvane::seed
