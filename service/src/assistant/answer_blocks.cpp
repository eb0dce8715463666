/*
 * Implements the answer layout: AnswerBuilder starts with a bold title section and appends one
 * block per call to a JSON array. finish() then moves the answer out, so it is called last on an
 * rvalue builder. The free helpers format the parts of an item: character-aware shortening,
 * quotes, conversation and time labels, and the start of a UTC day.
 */
#include "assistant/answer_blocks.hpp"

#include <ctime>

#include "chat_api/activity.hpp"

namespace corvane::assistant {

using nlohmann::json;

namespace {

constexpr std::int64_t kUtcDayMs = 24LL * 60 * 60 * 1000;

json textObject(const char* type, const std::string& text) { return json{{"type", type}, {"text", text}}; }

}  // namespace

// The channel and message ids are appended without encoding.
std::string LinkBase::conversation(const std::string& channelId) const { return url + "/?channelId=" + channelId; }

std::string LinkBase::message(const std::string& channelId, const std::string& messageId) const {
  return conversation(channelId) + "&messageId=" + messageId;
}

// The plain text is the bare title; only the block wraps it in asterisks for bold.
AnswerBuilder::AnswerBuilder(std::string title) {
  answer_.text = title;
  answer_.blocks.push_back({{"type", "section"}, {"text", textObject("mrkdwn", "*" + title + "*")}});
}

AnswerBuilder& AnswerBuilder::note(const std::string& mrkdwn) {
  answer_.blocks.push_back({{"type", "section"}, {"text", textObject("mrkdwn", mrkdwn)}});
  return *this;
}

AnswerBuilder& AnswerBuilder::line(const std::string& plain) {
  answer_.blocks.push_back({{"type", "section"}, {"text", textObject("plain_text", plain)}});
  return *this;
}

AnswerBuilder& AnswerBuilder::linked(const std::string& plain, const std::string& buttonLabel,
                                     const std::string& url) {
  answer_.blocks.push_back({{"type", "section"},
                            {"text", textObject("plain_text", plain)},
                            {"accessory", {{"type", "button"},
                                           {"text", textObject("plain_text", buttonLabel)},
                                           {"action_id", "open_in_corvane"},
                                           {"url", url}}}});
  return *this;
}

AnswerBuilder& AnswerBuilder::address(const std::string& url, const std::string& buttonLabel,
                                      const std::string& buttonUrl) {
  answer_.blocks.push_back({{"type", "section"},
                            {"text", textObject("mrkdwn", "<" + url + ">")},
                            {"accessory", {{"type", "button"},
                                           {"text", textObject("plain_text", buttonLabel)},
                                           {"action_id", "open_in_corvane"},
                                           {"url", buttonUrl}}}});
  return *this;
}

AnswerBuilder& AnswerBuilder::context(const std::string& plain) {
  answer_.blocks.push_back({{"type", "context"}, {"elements", json::array({textObject("plain_text", plain)})}});
  return *this;
}

AnswerBuilder& AnswerBuilder::divider() {
  answer_.blocks.push_back({{"type", "divider"}});
  return *this;
}

// finish() can be called only on an rvalue, such as std::move(builder).finish() or a temporary
// chain, and it leaves the builder's answer moved from.
Answer AnswerBuilder::finish() && { return std::move(answer_); }

std::string shortened(std::string_view text, std::size_t maxChars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes (10xxxxxx) are skipped, so only the first byte of each character is
    // counted. For "héllo" with maxChars 2, the cut falls at byte 3 and gives "hé…". A text of
    // exactly maxChars characters comes back whole.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars++ == maxChars) return std::string(text.substr(0, i)) + "\xE2\x80\xA6";
  }
  return std::string(text);
}

std::string quoteOf(std::string_view html, std::size_t maxChars) {
  auto text = chat_api::plainText(html);
  // A message with no readable text is quoted as "(no text)".
  if (text.empty()) return "(no text)";
  return shortened(text, maxChars);
}

std::string conversationLabel(const std::string& name, bool isDm) {
  return isDm ? "Direct message with " + name : "#" + name;
}

std::string timeLabel(std::int64_t millis) {
  std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm parts{};
  // gmtime_r fills the fields in UTC, matching the fixed "UTC" in the format.
  gmtime_r(&seconds, &parts);
  char out[32];
  std::strftime(out, sizeof out, "%b %d, %H:%M UTC", &parts);
  return out;
}

// The added day keeps the remainder non-negative for times before 1970: -1 gives a remainder of
// 86399999 and so -86400000. 90000000 (25 hours) gives 86400000.
std::int64_t startOfUtcDay(std::int64_t millis) { return millis - (millis % kUtcDayMs + kUtcDayMs) % kUtcDayMs; }

}  // namespace corvane::assistant
