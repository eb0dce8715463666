/*
 * Turns call events into the fixed message texts the interface recognizes and posts them as
 * ordinary messages through postMessage. The duration formatter is used only by the Ended notice.
 */
#include "chat_api/messages_call_notices.hpp"

#include "chat_api/messages_post.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

std::string formatCallDuration(std::int64_t seconds) {
  if (seconds <= 0) return {};
  // For example, 3725 gives h=1, m=2, s=5, which reads "1h 2m 5s". Minutes appear whenever hours
  // do, so 3605 reads "1h 0m 5s".
  const std::int64_t h = seconds / 3600;
  const std::int64_t m = (seconds % 3600) / 60;
  const std::int64_t s = seconds % 60;
  std::string out;
  if (h > 0) out += std::to_string(h) + "h ";
  if (h > 0 || m > 0) out += std::to_string(m) + "m ";
  return out + std::to_string(s) + "s";
}

std::string callNoticeText(CallNotice notice, std::optional<std::int64_t> durationSeconds) {
  switch (notice) {
    case CallNotice::StartedAudio: return "Started an audio call.";
    case CallNotice::StartedVideo: return "Started a video call.";
    case CallNotice::Ended: {
      // A missing or non-positive duration gives an empty label and the plain "Call ended.".
      auto label = formatCallDuration(durationSeconds.value_or(0));
      return label.empty() ? "Call ended." : "Call ended after " + label + ".";
    }
    case CallNotice::Declined: return "Declined the call.";
    case CallNotice::Missed: return "Call missed.";
    case CallNotice::Joined: return "Joined the call.";
    case CallNotice::Left: return "Left the call.";
    case CallNotice::Cancelled: return "Call cancelled.";
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

nlohmann::json postCallNotice(app::Services& services, const std::string& channelId,
                              const std::string& actorUserId, CallNotice notice,
                              std::optional<std::int64_t> durationSeconds) {
  store::NewMessage message;
  message.channelId = channelId;
  message.userId = actorUserId;
  message.text = callNoticeText(notice, durationSeconds);
  message.createdAt = util::nowMillis();
  // Posted with no check or extension; postMessage takes the database lock itself.
  return postMessage(services, message);
}

}  // namespace corvane::chat_api
