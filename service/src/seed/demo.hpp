#pragma once

#include <string>

#include "db/database.hpp"

namespace corvane::seed {

// Fixed ids of the demo data, so tests and scripts can address it directly.
namespace demo_ids {
inline constexpr const char* kDemoCo = "0d000000-0000-4000-8000-000000000001";
inline constexpr const char* kOrbitLabs = "0d000000-0000-4000-8000-000000000002";
inline constexpr const char* kAda = "0d000000-0000-4000-8000-000000000101";
inline constexpr const char* kGrace = "0d000000-0000-4000-8000-000000000102";
inline constexpr const char* kLinus = "0d000000-0000-4000-8000-000000000103";
inline constexpr const char* kMargaret = "0d000000-0000-4000-8000-000000000104";
// Invited to Demo Co and Orbit Labs, member of neither.
inline constexpr const char* kNova = "0d000000-0000-4000-8000-000000000105";
inline constexpr const char* kDemoGeneral = "0d000000-0000-4000-8000-000000000201";
inline constexpr const char* kEngineering = "0d000000-0000-4000-8000-000000000203";
inline constexpr const char* kDemoRandom = "0d000000-0000-4000-8000-000000000202";
inline constexpr const char* kDemoLeadership = "0d000000-0000-4000-8000-000000000205";
inline constexpr const char* kDemoDmAdaGrace = "0d000000-0000-4000-8000-000000000206";
inline constexpr const char* kDemoHistory = "0d000000-0000-4000-8000-000000000207";
inline constexpr const char* kDemoDesign = "0d000000-0000-4000-8000-000000000208";
inline constexpr const char* kDemoDmGraceLinus = "0d000000-0000-4000-8000-000000000209";
inline constexpr const char* kOrbitGeneral = "0d000000-0000-4000-8000-000000000211";
// Ada's own assistant conversation in Demo Co, and Grace's in Orbit Labs.
inline constexpr const char* kDemoAssistant = "0d000000-0000-4000-8000-000000000204";
inline constexpr const char* kOrbitAssistant = "0d000000-0000-4000-8000-000000000212";
}  // namespace demo_ids

// Creates the demo organizations, accounts and channels. Whatever already
// exists is left as it is, so running it again changes nothing (existing
// accounts keep their password even when `password` differs).
void seedDemo(db::Database& db, const std::string& password);

}  // namespace corvane::seed
