#pragma once

// What happens to a call on the service: each step changes the call in one
// transaction, then announces the full record to everyone who may read the
// channel and posts its notice into the channel.

#include <nlohmann/json.hpp>
#include <string>

#include "app/services.hpp"

namespace corvane::chat_api {

inline constexpr const char* kActiveCallConflict = "This conversation already has an active call";

struct CallCaller {
  std::string userId;
  std::string orgId;
};

// 400 unless kind is "audio"/"video"; 404/403 as for the channel; 409 while
// the channel has an active call. Returns the new call's record; the creator
// starts joined and any other active call of theirs is left.
nlohmann::json startCall(app::Services& s, const CallCaller& caller, const std::string& channelId,
                         const std::string& kind);
// The record of a readable call; 404 when unknown or not readable.
nlohmann::json readCall(app::Services& s, const CallCaller& caller, const std::string& callId);
// The channel's active call or null (404/403 as for the channel).
nlohmann::json activeCallOf(app::Services& s, const CallCaller& caller, const std::string& channelId);
// 409 once the call is over. The first join by someone other than the creator
// makes the call live and stops its ringing.
nlohmann::json joinCall(app::Services& s, const CallCaller& caller, const std::string& callId);
nlohmann::json declineCall(app::Services& s, const CallCaller& caller, const std::string& callId);
// Idempotent: leaving a call one is not in, or one that is over, changes nothing.
nlohmann::json leaveCall(app::Services& s, const CallCaller& caller, const std::string& callId);
// Creator only (403); idempotent.
nlohmann::json endCall(app::Services& s, const CallCaller& caller, const std::string& callId);

// The ring timer's step: a call still ringing at its ring end is missed.
void expireRinging(app::Services& s, const std::string& callId);
// The user's sockets have been gone for the presence grace time: they leave
// every call they are still in.
void leaveCallsOfAbsentUser(app::Services& s, const std::string& userId);

}  // namespace corvane::chat_api
