#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::store {

struct Profile {
  std::string id;
  std::string firstName;
  std::string lastName;
  std::string email;
  std::int64_t createdAt = 0;
  std::optional<std::string> timezone;
  std::optional<std::int64_t> lastSeenAt;  // stored activity, ms
};

// `userId`'s profile as `viewerId` may see it: people who share a workspace
// with the user, and the user. Anyone else gets none, as for an unknown id.
std::optional<Profile> visibleProfile(db::Connection& conn, const std::string& viewerId,
                                      const std::string& userId);

// {statusText, statusEmoji, pauseNotifications} of `userId` in `orgId`, or null.
nlohmann::json workspaceStatus(db::Connection& conn, const std::string& orgId, const std::string& userId);

// Of `userIds`, those who belong to `orgId`, in the order given.
std::vector<std::string> membersAmong(db::Connection& conn, const std::string& orgId,
                                      const std::vector<std::string>& userIds);

// What a client tells about its user: the time zone it reports (an IANA
// name; anything else is ignored) and when the user was last active.
void rememberTimezone(db::Connection& conn, const std::string& userId, const std::string& timezone);
// Never moves the stored time backwards.
void rememberLastSeen(db::Connection& conn, const std::string& userId, std::int64_t ms);

}  // namespace corvane::store
