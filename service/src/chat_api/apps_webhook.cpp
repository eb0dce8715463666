// Provider events into channels: a delivery is trusted only when it carries
// the connection's own signature; then every matching route gets a message
// posted under the provider's name.
#include <sodium.h>

#include <algorithm>

#include "chat_api/apps_support.hpp"
#include "chat_api/messages_post.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api::apps {

using http::HttpError;
using http::Response;
using nlohmann::json;
namespace sa = store::apps;

namespace {

// Used for the HTML fallback text in appMessage, so provider-supplied names and summaries show as
// text rather than markup. For example, a<b becomes a&lt;b.
std::string escapeHtml(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  for (char c : in) {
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

// A missing key and a non-string value both read as empty. Later code treats empty as absent: an
// empty target or listId adds no field, and an empty summary falls back to a built headline.
std::string stringField(const json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The sizes are compared first because sodium_memcmp needs equal lengths. The byte comparison then
// takes the same time wherever the first difference lies.
bool signatureMatches(const std::string& expected, std::string_view given) {
  return expected.size() == given.size() && sodium_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

// The string fields a delivery body may carry, each empty when the body lacks it.
struct Delivery {
  std::string resourceId;
  std::string event;
  std::string target;  // Vercel
  std::string listId;  // Trello
  std::string summary;
  std::string actor;
};

// Resource and event must both agree, then the provider's own filter applies. A vercel
// subscription with target "production" skips a delivery for "preview", while one with no target
// or with "all" takes it. A trello subscription with no listIds takes every list.
bool routeMatches(const Provider& p, const sa::Subscription& sub, const Delivery& d) {
  if (sub.resourceId != d.resourceId) return false;
  if (std::find(sub.events.begin(), sub.events.end(), d.event) == sub.events.end()) return false;
  if (p.key == "vercel" && sub.target && *sub.target != "all" && *sub.target != d.target) return false;
  if (p.key == "trello" && !sub.listIds.empty() &&
      std::find(sub.listIds.begin(), sub.listIds.end(), d.listId) == sub.listIds.end()) {
    return false;
  }
  // Railway sends only for projects whose webhook a route set up.
  if (p.key == "railway" && !sub.routeId) return false;
  return true;
}

json mrkdwn(const std::string& text) { return {{"type", "mrkdwn"}, {"text", text}}; }

// Each matching subscription gets its own message in its channel. Blocks carry the rich layout and
// text is the escaped HTML fallback. With an empty summary, event "push" on resource "api" gives
// the headline "push on api".
store::NewMessage appMessage(const Provider& p, const sa::Subscription& sub, const Delivery& d) {
  std::string headline = d.summary.empty() ? d.event + " on " + sub.resourceName : d.summary;
  json fields = json::array({mrkdwn("*Resource*\n" + sub.resourceName), mrkdwn("*Event*\n" + d.event)});
  if (!d.target.empty()) fields.push_back(mrkdwn("*Target*\n" + d.target));
  if (!d.listId.empty()) fields.push_back(mrkdwn("*List*\n" + d.listId));
  json blocks = json::array({
      {{"type", "header"}, {"text", {{"type", "plain_text"}, {"text", std::string(p.name)}}}},
      {{"type", "section"}, {"text", mrkdwn(headline)}},
      {{"type", "section"}, {"fields", std::move(fields)}},
      {{"type", "context"},
       {"elements", json::array({mrkdwn(d.actor.empty() ? std::string(p.name) : d.actor + " via " + std::string(p.name))})}},
  });
  store::NewMessage m;
  m.channelId = sub.channelId;
  m.text = "<p><strong>" + escapeHtml(std::string(p.name)) + "</strong>: " + escapeHtml(headline) + "</p>";
  m.createdAt = util::nowMillis();
  m.isBot = true;
  m.botName = std::string(p.name);
  m.blocks = std::move(blocks);
  return m;
}

}  // namespace

// Every check and the subscription read happen under one database lock. Messages are posted only
// after that block closes, so postMessage never runs while this lock is held.
Response receiveWebhook(app::Services& s, const Provider& provider, const http::Request& request) {
  auto installationId = request.header(kInstallationHeader);
  auto signature = request.header(kSignatureHeader);
  // Missing headers, an unknown installation, another provider's connection and a wrong signature
  // all give the same 401, so the response does not reveal which check failed.
  if (!installationId || !signature) throw HttpError(401, "Invalid signature");
  std::vector<sa::Subscription> matching;
  Delivery delivery;
  {
    auto conn = s.db.lock();
    auto connection = sa::findConnection(*conn, std::string(*installationId));
    if (!connection || connection->provider != provider.key) throw HttpError(401, "Invalid signature");
    // A sealed secret that will not open counts as a signature mismatch.
    auto secret = s.appSecrets.open(connection->webhookSecretSealed);
    if (!secret || !signatureMatches(webhookSignature(*secret, request.body), *signature)) {
      throw HttpError(401, "Invalid signature");
    }
    // The body is parsed only after the signature has passed. Parsing without exceptions turns
    // malformed JSON into a discarded value, which is not an object and so gives a 400.
    auto body = json::parse(request.body, nullptr, false);
    if (!body.is_object()) throw HttpError(400, "Request body must be a JSON object");
    delivery = Delivery{stringField(body, "resourceId"), stringField(body, "event"), stringField(body, "target"),
                        stringField(body, "listId"),     stringField(body, "summary"), stringField(body, "actor")};
    if (delivery.resourceId.empty() || !isKnownEvent(provider, delivery.event)) {
      throw HttpError(400, "resourceId and a known event are required");
    }
    for (auto& sub : sa::subscriptionsOf(*conn, connection->id)) {
      // The subscriptions come from a temporary vector, so matches are moved out of it rather than
      // copied.
      if (routeMatches(provider, sub, delivery)) matching.push_back(std::move(sub));
    }
  }
  for (const auto& sub : matching) postMessage(s, appMessage(provider, sub, delivery));
  // delivered is the number of matching routes. It is zero when nothing matched, and the status is
  // still 200.
  return Response::json(200, {{"delivered", matching.size()}});
}

}  // namespace corvane::chat_api::apps
