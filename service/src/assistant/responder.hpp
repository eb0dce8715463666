#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "app/services.hpp"
#include "assistant/answers.hpp"

namespace corvane::assistant {

// A message a member just posted in their own assistant conversation.
struct AssistantQuestion {
  std::string orgId;
  std::string userId;
  std::string channelId;
  std::string html;
};

// The bot's name on every answer.
inline constexpr const char* kAssistantBotName = "Assistant";

// Builds the answer and posts it as the bot "Assistant" (broadcast like any
// new message). Returns the posted wire record. Takes the database lock itself.
nlohmann::json postAnswer(app::Services& services, const AssistantQuestion& question, std::int64_t now);

// Answers after the question's own request is done, through the runner
// installed for these services (at once without one); failures are logged,
// never thrown.
void answerLater(app::Services& services, AssistantQuestion question);

// How work runs after the current request: the server installs its executor
// for its services, and an empty runner when it goes.
using BackgroundRunner = std::function<void(std::function<void()>)>;
void installBackgroundRunner(const app::Services& services, BackgroundRunner runner);

}  // namespace corvane::assistant
