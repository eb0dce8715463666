/*
 * Builds assistant answers and posts them into the asker's assistant conversation as a bot
 * message. postAnswer holds the database lock only while it builds the answer, then posts with a
 * check that the conversation still belongs to the asker. A process-wide, mutex-guarded map keeps
 * one background runner per Services instance. answerLater hands postAnswer to that runner, or
 * runs it inline when none is installed, and logs any failure.
 */
#include "assistant/responder.hpp"

#include <spdlog/spdlog.h>

#include <map>
#include <mutex>

#include "assistant/workspace_search.hpp"
#include "chat_api/messages_post.hpp"
#include "http/message.hpp"
#include "util/ids.hpp"

namespace corvane::assistant {

nlohmann::json postAnswer(app::Services& services, const AssistantQuestion& question, std::int64_t now) {
  Answer answer;
  {
    auto conn = services.db.lock();
    // The inner braces release the database lock before posting; searchWorkspaceMessages becomes
    // the search for free questions.
    AnswerContext context{{question.orgId, question.userId}, now, LinkBase{services.publicUrl}, searchWorkspaceMessages};
    answer = answerFor(*conn, context, question.html);
  }
  store::NewMessage message;
  message.channelId = question.channelId;
  message.text = answer.text;
  message.createdAt = now;
  message.isBot = true;
  message.botName = kAssistantBotName;
  message.blocks = std::move(answer.blocks);
  // The conversation may have gone, or changed hands, while the answer was built.
  auto stillTheirs = [&question](db::Connection& conn) {
    if (store::assistantConversationOwner(conn, question.channelId) != question.userId) {
      throw http::HttpError(404, "Channel not found");
    }
  };
  return chat_api::postMessage(services, message, stillTheirs);
}

namespace {

struct AssistantRunners {
  std::mutex mutex;
  std::map<const app::Services*, BackgroundRunner> byServices;
};

AssistantRunners& assistantRunners() {
  static AssistantRunners runners;
  return runners;
}

BackgroundRunner runnerFor(const app::Services& services) {
  auto& runners = assistantRunners();
  std::lock_guard lock(runners.mutex);
  auto it = runners.byServices.find(&services);
  // The runner is copied out under the lock, so it is later called without holding the mutex.
  return it == runners.byServices.end() ? BackgroundRunner{} : it->second;
}

}  // namespace

void installBackgroundRunner(const app::Services& services, BackgroundRunner runner) {
  auto& runners = assistantRunners();
  std::lock_guard lock(runners.mutex);
  if (runner) {
    runners.byServices[&services] = std::move(runner);
  } else {
    runners.byServices.erase(&services);
  }
}

void answerLater(app::Services& services, AssistantQuestion question) {
  // Services is captured by reference, so it must outlive any deferred work; the question is moved
  // into the closure.
  auto work = [&services, question = std::move(question)] {
    try {
      postAnswer(services, question, util::nowMillis());
    } catch (const std::exception& e) {
      spdlog::warn("assistant answer for channel {} not posted: {}", question.channelId, e.what());
    }
  };
  if (auto runner = runnerFor(services)) {
    runner(std::move(work));
  } else {
    work();
  }
}

}  // namespace corvane::assistant
