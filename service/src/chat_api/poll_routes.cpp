#include "chat_api/message_ops.hpp"
#include "chat_api/routes.hpp"
#include "realtime/publish.hpp"
#include "store/message_extras.hpp"
#include "store/messages.hpp"
#include "store/polls.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

constexpr std::string_view kVotePrefix = "poll_vote_";

Response vote(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  const auto& body = ctx.jsonBody();
  auto messageId = requireIdField(body, "messageId");
  auto actionId = requireIdField(body, "actionId");
  if (actionId.rfind(kVotePrefix, 0) != 0 || actionId.size() == kVotePrefix.size()) {
    throw HttpError(400, "actionId must name a poll option");
  }
  auto optionId = actionId.substr(kVotePrefix.size());
  // The button's value repeats the option; when sent it must agree.
  if (auto it = body.find("value"); it != body.end() && it->is_string() && !it->get_ref<const std::string&>().empty() &&
                                    it->get<std::string>() != optionId) {
    throw HttpError(400, "value does not match the option");
  }
  std::string channelId;
  store::PollView view;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    auto channel = store::pollChannel(*conn, messageId);
    if (!channel) throw HttpError(404, "Poll not found");
    channelId = *channel;
    // A poll of another workspace answers like a missing one.
    try {
      ChannelOp{caller, channelId}.requireReader(*conn);
    } catch (const HttpError& e) {
      if (e.status() == 404) throw HttpError(404, "Poll not found");
      throw;
    }
    if (!store::pollHasOption(*conn, messageId, optionId)) throw HttpError(400, "Unknown poll option");
    store::castVote(*conn, messageId, optionId, caller.userId, util::nowMillis());
    view = *store::pollView(*conn, messageId);
    tx.commit();
  }
  realtime::publishToChannel(s, channelId,
                             {{"type", "message_updated"},
                              {"channelId", channelId},
                              {"payload", {{"messageId", messageId}, {"blocks", view.blocks}, {"pollData", view.pollData}}}});
  return Response::json(200, {{"blocks", view.blocks}, {"pollData", view.pollData}});
}

constexpr std::size_t kMaxQuestionBytes = 500;
constexpr std::size_t kMaxOptionBytes = 200;
constexpr std::size_t kMaxOptions = 10;

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

std::string escapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A poll is a message of its author whose blocks and poll data come from the
// same builder as every vote's answer.
Response create(RequestContext& ctx, app::Services& s) {
  auto op = channelOp(ctx, s);
  const auto& caller = op.caller;
  const auto& body = ctx.jsonBody();
  auto question = body.contains("question") && body["question"].is_string() ? body["question"].get<std::string>() : "";
  if (blank(question) || question.size() > kMaxQuestionBytes) throw HttpError(400, "Please enter a question");
  std::vector<store::PollOption> options;
  if (auto it = body.find("options"); it != body.end() && it->is_array()) {
    for (const auto& o : *it) {
      if (!o.is_string()) throw HttpError(400, "options must be a list of texts");
      auto label = o.get<std::string>();
      if (blank(label)) continue;
      if (label.size() > kMaxOptionBytes) throw HttpError(400, "A poll option is too long");
      options.push_back({std::to_string(options.size() + 1), label});
    }
  }
  if (options.size() < 2 || options.size() > kMaxOptions) {
    throw HttpError(400, "A poll needs 2 to " + std::to_string(kMaxOptions) + " options");
  }
  const auto& channelId = op.channelId;
  store::NewMessage message{channelId, caller.userId, "<p>📊 " + escapeHtml(question) + "</p>", {}, util::nowMillis()};
  json wire;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    op.requireReader(*conn);
    auto id = store::insertMessage(*conn, message)["id"].get<std::string>();
    store::createPoll(*conn, id, question, options);
    wire = store::messageWire(*conn, channelId, id).value_or(json(nullptr));
    tx.commit();
  }
  realtime::notifyNewMessage(s, channelId, wire, caller.userId);
  return Response::json(201, {{"message", wire}});
}

}  // namespace

void registerPollRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.post("/polls/vote", [&s](RequestContext& ctx) { return vote(ctx, s); });
  scope.post("/channels/{channelId}/polls", [&s](RequestContext& ctx) { return create(ctx, s); });
}

}  // namespace corvane::chat_api
