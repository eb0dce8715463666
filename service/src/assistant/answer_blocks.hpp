#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// How an assistant answer is laid out: a bold title, then items that quote a
// message (plain text, never markup from the message), say where it is and
// link to it in Corvane.
namespace corvane::assistant {

struct Answer {
  std::string text;  // plain summary: channel previews and notifications show it
  nlohmann::json blocks = nlohmann::json::array();
};

// Where the interface lives, to build links that open a conversation.
struct LinkBase {
  std::string url;  // e.g. "http://127.0.0.1:8787", no trailing slash
  std::string conversation(const std::string& channelId) const;
  std::string message(const std::string& channelId, const std::string& messageId) const;
};

class AnswerBuilder {
 public:
  explicit AnswerBuilder(std::string title);

  // Fixed text of our own, with emphasis.
  AnswerBuilder& note(const std::string& mrkdwn);
  // Text that holds what members wrote (names, channel names, messages).
  AnswerBuilder& line(const std::string& plain);
  // A line with a button that opens `url` (a conversation or a message).
  AnswerBuilder& linked(const std::string& plain, const std::string& buttonLabel, const std::string& url);
  // An address shown as a link, with a button that opens where it was shared.
  AnswerBuilder& address(const std::string& url, const std::string& buttonLabel, const std::string& buttonUrl);
  // Small print under an item.
  AnswerBuilder& context(const std::string& plain);
  AnswerBuilder& divider();

  Answer finish() &&;

 private:
  Answer answer_;
};

// At most `maxChars` characters of the text, cut at a character boundary and
// ended with "…" when shortened.
std::string shortened(std::string_view text, std::size_t maxChars);

// The message's text as a reader sees it, shortened for a quote.
std::string quoteOf(std::string_view html, std::size_t maxChars = 160);

// "#general", or "Direct message with Grace Hopper".
std::string conversationLabel(const std::string& name, bool isDm);

// "Dec 16, 14:05 UTC".
std::string timeLabel(std::int64_t millis);

// Midnight (UTC) of the day that holds `millis`.
std::int64_t startOfUtcDay(std::int64_t millis);

}  // namespace corvane::assistant
