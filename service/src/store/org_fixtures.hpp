#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::store {

// Organizations made to order for tests (the test-only fixture route).
void insertReadyOrganization(db::Connection& conn, const std::string& id, const std::string& name,
                             const std::optional<std::string>& plan, std::int64_t now);
// A channel of the organization with the given members; returns its id.
std::string insertFixtureChannel(db::Connection& conn, const std::string& orgId, const std::string& name,
                                 bool isPublic, const std::vector<std::string>& members, std::int64_t now);

}  // namespace corvane::store
