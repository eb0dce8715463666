#pragma once

// Calls in channels and who took part. One "ringing" or "live" call per
// channel at most (a partial unique index holds it even if a check races).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::store {

struct Call {
  std::string id;
  std::string channelId;
  std::string createdBy;
  std::string kind;    // "audio" or "video"
  std::string status;  // "ringing", "live", "ended", "missed"
  std::int64_t startedAt = 0;
  std::int64_t ringExpiresAt = 0;
  std::optional<std::int64_t> endedAt;

  bool active() const { return status == "ringing" || status == "live"; }
};

struct CallParticipant {
  std::string userId;
  std::string status;  // "joined", "left", "declined"
  std::optional<std::int64_t> joinedAt;
  std::optional<std::int64_t> leftAt;
  std::optional<std::int64_t> declinedAt;
};

std::optional<Call> findCall(db::Connection& conn, const std::string& callId);
std::optional<Call> activeCallIn(db::Connection& conn, const std::string& channelId);
void insertCall(db::Connection& conn, const Call& call);
void setCallStatus(db::Connection& conn, const std::string& callId, const std::string& status,
                   std::optional<std::int64_t> endedAt);

std::vector<CallParticipant> callParticipants(db::Connection& conn, const std::string& callId);
std::optional<CallParticipant> participant(db::Connection& conn, const std::string& callId,
                                           const std::string& userId);
void markJoined(db::Connection& conn, const std::string& callId, const std::string& userId, std::int64_t at);
void markLeft(db::Connection& conn, const std::string& callId, const std::string& userId, std::int64_t at);
void markDeclined(db::Connection& conn, const std::string& callId, const std::string& userId, std::int64_t at);
// Everyone still in the call counts as having left at `at` (the call ended).
void markAllLeft(db::Connection& conn, const std::string& callId, std::int64_t at);
int joinedCount(db::Connection& conn, const std::string& callId);
// Whether anybody but the creator ever joined.
bool answeredByOthers(db::Connection& conn, const Call& call);

// Active calls in which the user is a joined participant.
std::vector<std::string> activeCallsJoinedBy(db::Connection& conn, const std::string& userId);
// Calls still ringing, with the time their ringing ends (for the ring timer).
std::vector<std::pair<std::string, std::int64_t>> ringingCalls(db::Connection& conn);

// The wire record: the call's fields and its participants.
nlohmann::json callJson(db::Connection& conn, const Call& call);

// Every user who may read the channel (for call events).
std::vector<std::string> callAudience(db::Connection& conn, const std::string& channelId);

}  // namespace corvane::store
