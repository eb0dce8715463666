#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::store {

struct AccessRequest {
  std::string id;
  std::string orgId;
  std::string requesterEmail;  // lower-cased
  std::string status;          // "pending", "approved" or "denied"
  std::int64_t createdAt = 0;  // ms
  std::int64_t updatedAt = 0;  // ms; moved by every repeat
};

struct RecordedAccessRequest {
  AccessRequest request;
  // The managers should hear of it: the first time, and then at most once per
  // `notifyInterval` for the same requester.
  bool notifyManagers = false;
};

// Adds a pending request, or moves the pending one of the same requester.
RecordedAccessRequest recordAccessRequest(db::Connection& conn, const std::string& orgId, const std::string& email,
                                          std::int64_t now, std::int64_t notifyIntervalMillis);
// Pending only, most recently requested first.
std::vector<AccessRequest> pendingAccessRequests(db::Connection& conn, const std::string& orgId);
// None when the id is unknown or belongs to another organization.
std::optional<AccessRequest> findAccessRequest(db::Connection& conn, const std::string& orgId,
                                               const std::string& id);
// Marks a pending request reviewed; false when it was reviewed already.
bool reviewAccessRequest(db::Connection& conn, const std::string& id, const std::string& status,
                         const std::string& reviewerId, std::int64_t now);

}  // namespace corvane::store
