/*
 * Creates polls as ordinary messages and records votes on them. createPoll validates the question
 * and options, then posts the message through postMessage with an extend callback that stores the
 * poll under the new message's id and reads its wire form again. vote maps an action id of the
 * form "poll_vote_<option>" to an option, checks access and the option inside a transaction, and
 * stores the vote. After the commit it publishes the rebuilt blocks and poll data as a message
 * update.
 */
#include "chat_api/message_ops.hpp"
#include "chat_api/messages_post.hpp"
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

// "poll_vote_3" names option "3"; "poll_vote_" alone is rejected because nothing follows it.
constexpr std::string_view kVotePrefix = "poll_vote_";

Response vote(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  const auto& body = ctx.jsonBody();
  auto messageId = requireIdField(body, "messageId");
  auto actionId = requireIdField(body, "actionId");
  // rfind with position 0 can only match at the start, so this is a starts-with test.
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
    // The poll's channel comes from the message id, not the route, so the request carries no
    // channelId.
    auto channel = store::pollChannel(*conn, messageId);
    if (!channel) throw HttpError(404, "Poll not found");
    channelId = *channel;
    // A poll of another workspace answers like a missing one.
    try {
      ChannelOp{caller, channelId}.requireReader(*conn);
    } catch (const HttpError& e) {
      // Any other status from requireReader passes through unchanged.
      if (e.status() == 404) throw HttpError(404, "Poll not found");
      throw;
    }
    if (!store::pollHasOption(*conn, messageId, optionId)) throw HttpError(400, "Unknown poll option");
    store::castVote(*conn, messageId, optionId, caller.userId, util::nowMillis());
    // Read after castVote in the same transaction, so the view includes this vote.
    view = *store::pollView(*conn, messageId);
    tx.commit();
  }
  realtime::publishToChannel(s, channelId,
                             {{"type", "message_updated"},
                              {"channelId", channelId},
                              {"payload", {{"messageId", messageId}, {"blocks", view.blocks}, {"pollData", view.pollData}}}});
  return Response::json(200, {{"blocks", view.blocks}, {"pollData", view.pollData}});
}

// Character limits below use characterCount, so they count code points, not bytes.
constexpr std::size_t kMaxQuestionChars = 200;
constexpr std::size_t kMaxOptionChars = 100;
constexpr std::size_t kMinOptions = 2;
constexpr std::size_t kMaxOptions = 10;
constexpr std::string_view kSpace = " \t\r\n\f\v";

// Trims ASCII whitespace at both ends; "  Lunch? \n" becomes "Lunch?" and an all-space string
// becomes empty.
std::string trimmed(const std::string& text) {
  auto first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// Limits count characters as people see them, not bytes: "é" and "📊" are one each.
std::size_t characterCount(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx).
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

// Each character is escaped on its own, so an already escaped "&amp;" becomes "&amp;amp;" rather
// than staying as it was.
std::string escapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// The question is trimmed before both checks, so "   " counts as no question and the length limit
// applies to the trimmed text.
std::string requireQuestion(const json& body) {
  auto it = body.find("question");
  if (it == body.end() || !it->is_string()) throw HttpError(400, "Please enter a question");
  auto question = trimmed(it->get<std::string>());
  if (question.empty()) throw HttpError(400, "Please enter a question");
  if (characterCount(question) > kMaxQuestionChars) {
    throw HttpError(400, "A question has at most " + std::to_string(kMaxQuestionChars) + " characters");
  }
  return question;
}

// Blank options are left out; the others keep their text as typed.
std::vector<store::PollOption> requireOptions(const json& body) {
  auto it = body.find("options");
  if (it == body.end() || !it->is_array()) throw HttpError(400, "options must be a list of texts");
  std::vector<store::PollOption> options;
  for (const auto& o : *it) {
    if (!o.is_string()) throw HttpError(400, "options must be a list of texts");
    auto label = o.get<std::string>();
    // Only the blank test uses trimming; the length check counts the untrimmed label, spaces
    // included.
    if (trimmed(label).empty()) continue;
    if (characterCount(label) > kMaxOptionChars) {
      throw HttpError(400, "A poll option has at most " + std::to_string(kMaxOptionChars) + " characters");
    }
    // Option ids are 1-based positions among the kept options: ["Yes", " ", "No"] gives "1" for
    // Yes and "2" for No.
    options.push_back({std::to_string(options.size() + 1), label});
  }
  // Counted after blanks are dropped, so ["A", "", ""] fails with one option.
  if (options.size() < kMinOptions || options.size() > kMaxOptions) {
    throw HttpError(400, "A poll needs " + std::to_string(kMinOptions) + " to " + std::to_string(kMaxOptions) +
                             " options");
  }
  return options;
}

// A poll is an ordinary message of its author (so unread counts and the feed
// see it), whose blocks and poll data come from the builder every vote uses.
Response createPoll(RequestContext& ctx, app::Services& s) {
  auto op = channelOp(ctx, s);
  const auto& body = ctx.jsonBody();
  auto question = requireQuestion(body);
  auto options = requireOptions(body);
  store::NewMessage message;
  message.channelId = op.channelId;
  message.userId = op.caller.userId;
  // The question is stored escaped in a paragraph as the message text.
  message.text = "<p>" + escapeHtml(question) + "</p>";
  message.createdAt = util::nowMillis();
  // Posting a poll needs only read access to the channel.
  auto check = [&](db::Connection& conn) { op.requireReader(conn); };
  // Runs with postMessage's connection after the message exists and uses the new message id as the
  // poll id; if messageWire finds nothing, the original wire is returned.
  auto extend = [&](db::Connection& conn, const json& wire) {
    auto id = wire.at("id").get<std::string>();
    store::createPoll(conn, id, question, options);
    return store::messageWire(conn, op.channelId, id).value_or(wire);
  };
  return Response::json(201, {{"message", postMessage(s, message, check, extend)}});
}

}  // namespace

void registerPollRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.post("/polls/vote", [&s](RequestContext& ctx) { return vote(ctx, s); });
  scope.post("/channels/{channelId}/polls", [&s](RequestContext& ctx) { return createPoll(ctx, s); });
}

}  // namespace corvane::chat_api
