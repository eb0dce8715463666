#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/services.hpp"

namespace corvane::chat_api {

// What happened to a call, as recorded in its channel. The interface folds
// these plain messages into call cards by their wording, so the texts below
// are part of the contract with it.
enum class CallNotice { StartedAudio, StartedVideo, Ended, Declined, Missed, Joined, Left, Cancelled };

// "1h 2m 5s", "4m 0s", "42s"; empty for zero or less.
std::string formatCallDuration(std::int64_t seconds);

// The notice text; `durationSeconds` only matters for Ended.
std::string callNoticeText(CallNotice notice, std::optional<std::int64_t> durationSeconds = {});

// Posts the notice into the channel as a message by `actorUserId` (the one who
// started, ended, joined... the call). The caller has checked that the actor
// belongs in the channel. Must not be called while holding the database lock.
nlohmann::json postCallNotice(app::Services& services, const std::string& channelId,
                              const std::string& actorUserId, CallNotice notice,
                              std::optional<std::int64_t> durationSeconds = {});

}  // namespace corvane::chat_api
