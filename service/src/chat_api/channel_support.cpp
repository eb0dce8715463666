/*
 * Validates channel names and descriptions before they are stored, and sends the membership event
 * that makes clients reload their channel list. Both validators trim whitespace first and count
 * characters by UTF-8 lead bytes, so the limits apply to what people see rather than to bytes.
 */
#include "chat_api/channel_support.hpp"

#include <algorithm>
#include <cctype>

#include "http/message.hpp"
#include "realtime/publish.hpp"
#include "store/channel_admin.hpp"

namespace corvane::chat_api {

namespace {

// Strips whitespace from both ends; a string of only spaces becomes empty.
std::string trim(std::string_view text) {
  auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// Characters as people count them: UTF-8 continuation bytes do not start one.
std::size_t characterCount(std::string_view text) {
  // A byte of the form 10xxxxxx continues a character. For example, "é" is 0xC3 0xA9, and 0xA9 &
  // 0xC0 is 0x80, so it counts once.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Only ASCII letters change, so "ASSISTANT" matches the reserved name but no Unicode case folding
// is done.
std::string lowerAscii(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string requireChannelName(db::Connection& conn, const std::string& orgId, std::string_view raw,
                               const std::string& exceptId) {
  auto name = trim(raw);
  if (name.empty()) throw http::HttpError(400, "Channel name is required");
  if (characterCount(name) > kMaxChannelNameChars) {
    throw http::HttpError(400, "Channel name must be at most 50 characters");
  }
  // The reserved name is checked before uniqueness, so it answers 409 even when no such channel
  // exists.
  if (lowerAscii(name) == "assistant") throw http::HttpError(409, "This channel name is reserved");
  if (store::channelNameTaken(conn, orgId, name, exceptId)) {
    throw http::HttpError(409, "A channel with this name already exists");
  }
  return name;
}

std::optional<std::string> channelDescription(const std::optional<std::string>& raw) {
  if (!raw) return std::nullopt;
  auto text = trim(*raw);
  // Length is checked before blankness; a blank description passes and is returned as none.
  if (characterCount(text) > kMaxChannelDescriptionChars) {
    throw http::HttpError(400, "Description must be at most 200 characters");
  }
  if (text.empty()) return std::nullopt;
  return text;
}

void announceChannel(app::Services& s, const std::string& channelId, const std::string& orgId,
                     const std::vector<std::string>& userIds, const std::string& except) {
  const nlohmann::json event{{"type", "channel-membership-added"}, {"channelId", channelId}, {"orgId", orgId}};
  // The user passed as the exception is skipped, typically whoever made the change.
  for (const auto& user : userIds) {
    if (user != except) realtime::publishToUser(s, user, event);
  }
}

}  // namespace corvane::chat_api
