/*
 * Plays outside providers' consent pages and event deliveries locally, keyed by an install state
 * created elsewhere. The GET consent page shows an open state; the POST either cancels or records
 * a fresh grant and account on it, then sends the browser back to the state's return URL in the
 * query or fragment shape that provider uses. The console lists the connection's simulated
 * resources with one form per event. Posting a form builds a payload, signs it with the
 * connection's unsealed webhook secret and passes it straight to the chat API's webhook handler.
 */
#include "apps_sim/sim_routes.hpp"

#include <random>

#include "apps_sim/resources.hpp"
#include "chat_api/apps_support.hpp"
#include "payments_sandbox/pages.hpp"
#include "store/users.hpp"
#include "util/ids.hpp"
#include "http/form.hpp"

namespace corvane::apps_sim {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;
using payments_sandbox::escapeHtml;
namespace apps = chat_api::apps;
namespace sa = store::apps;

namespace {

using http::formField;

// Percent-encodes every byte except letters, digits and - _ . ~, using upper-case hex: a space
// becomes "%20", and the UTF-8 bytes C3 A9 become "%C3%A9".
std::string encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high four bits come first, then the low four: '/' (0x2F) becomes "%2F".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Only the title is escaped here. Content is inserted as is, so callers escape every value they
// put into it.
Response html(int status, const std::string& title, const std::string& content) {
  Response res;
  res.status = status;
  res.body = "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) +
             "</title><style>body{font-family:system-ui,sans-serif;background:#f4f4f5;margin:0}"
             "main{max-width:34rem;margin:3rem auto;background:#fff;border-radius:12px;padding:2rem}"
             "button{padding:.5rem 1rem;border-radius:8px;border:1px solid #d4d4d8;cursor:pointer;margin:.2rem}"
             "input{padding:.4rem;width:100%;box-sizing:border-box}label{display:block;margin:1rem 0}"
             "</style></head><body><main>" + content + "</main></body></html>\n";
  res.set("Content-Type", "text/html; charset=utf-8");
  res.set("Cache-Control", "no-store");
  return res;
}

// An open consent: known, unexpired and unused; 400 otherwise.
sa::InstallState requireOpenState(db::Connection& conn, const apps::Provider& p, const std::string& state) {
  auto found = sa::findInstallState(conn, state);
  // The same 400 answers an unknown state, one opened for another provider, one whose expiry is
  // now or earlier, and one already used.
  if (!found || found->provider != p.key || found->expiresAt <= util::nowMillis() || found->usedAt) {
    throw HttpError(400, "This authorization request is not valid");
  }
  return *found;
}

Response consentPage(RequestContext& ctx, app::Services& s) {
  const auto& p = apps::requireProvider(ctx.param("segment"));
  auto stateText = ctx.query("state").value_or("");
  auto conn = s.db.lock();
  auto state = requireOpenState(*conn, p, stateText);
  // The user may no longer exist, in which case the account field starts empty.
  auto user = store::findUserById(*conn, state.userId);
  std::string name(p.name);
  return html(200, "Authorize Corvane - " + name,
              "<h1>" + escapeHtml(name) + "</h1><p>Corvane asks to receive events from your " + escapeHtml(name) +
                  " account and post them into channels you choose.</p>"
                  "<form method=\"post\" action=\"/sim/" + std::string(p.segment) + "/authorize\">"
                  "<input type=\"hidden\" name=\"state\" value=\"" + escapeHtml(state.state) + "\">"
                  "<label>Account <input name=\"account\" value=\"" + escapeHtml(user ? user->email : "") +
                  "\"></label>"
                  "<button type=\"submit\" name=\"decision\" value=\"authorize\">Authorize</button>"
                  "<button type=\"submit\" name=\"decision\" value=\"cancel\">Cancel</button></form>");
}

// The 303 status makes the browser follow the form POST with a GET.
Response redirect(const std::string& location) {
  Response res;
  res.status = 303;
  res.set("Location", location);
  res.set("Cache-Control", "no-store");
  return res;
}

// Installation ids are 8-digit numbers from 10000000 to 99999999; Token grants use randomToken(24)
// and other grants randomToken(16).
std::string newGrant(const apps::Provider& p) {
  if (p.grant == apps::GrantKind::InstallationId) {
    std::uniform_int_distribution<std::int64_t> digits(10000000, 99999999);
    std::random_device rd;
    return std::to_string(digits(rd));
  }
  return util::randomToken(p.grant == apps::GrantKind::Token ? 24 : 16);
}

Response decide(RequestContext& ctx, app::Services& s) {
  const auto& p = apps::requireProvider(ctx.param("segment"));
  const auto& body = ctx.request().body;
  auto stateText = formField(body, "state").value_or("");
  auto decision = formField(body, "decision").value_or("");
  auto account = formField(body, "account").value_or("");
  while (!account.empty() && account.back() == ' ') account.pop_back();
  while (!account.empty() && account.front() == ' ') account.erase(account.begin());
  // One lock covers both the state check and the grant write below.
  auto conn = s.db.lock();
  auto state = requireOpenState(*conn, p, stateText);
  // The return URL already holds "?view=apps", so every parameter added after it starts with '&'.
  const std::string back = state.returnUrl + "/?view=apps";
  const std::string st = encode(state.state);
  const bool trello = p.key == "trello";
  // Any decision other than "authorize", a missing one included, counts as a cancel, and it is
  // checked before the account, so an empty account still cancels. Trello reports the rejection in
  // the fragment; the others use error=access_denied.
  if (decision != "authorize") {
    return redirect(trello ? back + "&trelloState=" + st + "#error=" + encode("Token request rejected")
                           : back + "&error=access_denied&state=" + st);
  }
  // The account has already had its leading and trailing spaces trimmed, and must be 1 to 200
  // characters long.
  if (account.empty() || account.size() > 200) throw HttpError(400, "Enter the account to connect");
  auto grant = newGrant(p);
  sa::setInstallGrant(*conn, state.state, grant, account);
  if (p.key == "github") {
    // GitHub's grant is all digits, so it goes out as installation_id without encoding.
    return redirect(back + "&installation_id=" + grant + "&setup_action=install&state=" + st);
  }
  if (trello) return redirect(back + "&trelloState=" + st + "#token=" + encode(grant));
  // Drive and Calendar get Google's read-only scope addresses; every other provider gets "read".
  std::string scope = p.key == "google_drive"      ? "https://www.googleapis.com/auth/drive.readonly"
                      : p.key == "google_calendar" ? "https://www.googleapis.com/auth/calendar.readonly"
                                                   : "read";
  std::string url = back + "&code=" + encode(grant) + "&state=" + st + "&scope=" + encode(scope);
  if (p.key == "google_drive" || p.key == "google_calendar") url += "&authuser=0&prompt=consent";
  return redirect(url);
}

// Every field is text, and an empty string means the field was not sent.
struct EventRequest {
  std::string installationId;
  std::string resourceId;
  std::string event;
  std::string target;
  std::string listId;
};

EventRequest readEventRequest(const http::Request& req) {
  auto contentType = req.header("content-type").value_or("");
  // A content type containing application/json is read as JSON; anything else is read as form
  // fields.
  if (contentType.find("application/json") != std::string_view::npos) {
    // Parsing with exceptions turned off turns malformed JSON into a value that is not an object,
    // which the next line rejects.
    auto body = json::parse(req.body, nullptr, false);
    if (!body.is_object()) throw HttpError(400, "Request body must be a JSON object");
    auto text = [&](const char* key) {
      auto it = body.find(key);
      if (it == body.end() || it->is_null()) return std::string();
      // Integers become decimal text, so {"installationId": 12345678} matches "12345678". Null or
      // missing keys give an empty string, and any other type is rejected with 400.
      if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
      if (!it->is_string()) throw HttpError(400, std::string(key) + " must be a string");
      return it->get<std::string>();
    };
    return {text("installationId"), text("resourceId"), text("event"), text("target"), text("listId")};
  }
  auto field = [&](const char* key) { return formField(req.body, key).value_or(""); };
  return {field("installationId"), field("resourceId"), field("event"), field("target"), field("listId")};
}

// Only GitHub's push, pull_request and issues get their own phrasing; every other event reads
// "<event> on <resource name>".
std::string summaryOf(const apps::Provider& p, const SimResource& r, const EventRequest& e, const std::string& login) {
  if (p.key == "github" && e.event == "push") return login + " pushed to " + r.name;
  if (p.key == "github" && e.event == "pull_request") return "Pull request opened in " + r.name;
  if (p.key == "github" && e.event == "issues") return "Issue opened in " + r.name;
  return e.event + " on " + r.name;
}

Response sendEvent(RequestContext& ctx, app::Services& s) {
  const auto& p = apps::requireProvider(ctx.param("segment"));
  auto e = readEventRequest(ctx.request());
  std::string secret;
  std::string login;
  {
    auto conn = s.db.lock();
    auto c = sa::findConnection(*conn, e.installationId);
    if (!c || c->provider != p.key) throw HttpError(404, "Connection not found");
    // The secret is unsealed and the login copied while the lock is held, and the block releases
    // the lock before the delivery is built and handed on.
    auto opened = s.appSecrets.open(c->webhookSecretSealed);
    if (!opened) throw HttpError(500, "The connection's webhook secret cannot be read");
    secret = std::move(*opened);
    login = c->accountLogin;
  }
  // Both the event and the resource are checked, against the provider's event list and the
  // resources regenerated from the connection's login. These are the same resources the console
  // showed.
  if (!apps::isKnownEvent(p, e.event)) throw HttpError(400, "Unknown event");
  auto owned = resourcesOf(p.key, login);
  auto resource = std::find_if(owned.begin(), owned.end(), [&](const SimResource& r) { return r.id == e.resourceId; });
  if (resource == owned.end()) throw HttpError(400, "Unknown resource");
  json payload{{"installationId", e.installationId},
               {"resourceId", e.resourceId},
               {"event", e.event},
               {"summary", summaryOf(p, *resource, e, login)},
               {"actor", login}};
  // The target and listId fields appear in the payload only when they were sent.
  if (!e.target.empty()) payload["target"] = e.target;
  if (!e.listId.empty()) payload["listId"] = e.listId;
  auto body = payload.dump();
  auto delivery = http::Request::make(http::Method::Post, "/chat/apps/" + std::string(p.segment) + "/webhook", body,
                                      {{"content-type", "application/json"},
                                       {apps::kInstallationHeader, e.installationId},
                                       {apps::kSignatureHeader, apps::webhookSignature(secret, body)}});
  try {
    return apps::receiveWebhook(s, p, delivery);
  } catch (const HttpError& error) {
    return Response::error(error.status(), error.what());
  }
}

Response console(RequestContext& ctx, app::Services& s) {
  const auto& p = apps::requireProvider(ctx.param("segment"));
  auto installationId = ctx.query("installationId").value_or("");
  std::string name(p.name);
  std::string action = "/sim/" + std::string(p.segment) + "/events";
  std::string content = "<h1>" + escapeHtml(name) + " event console</h1>";
  std::optional<sa::Connection> c;
  if (!installationId.empty()) {
    auto conn = s.db.lock();
    c = sa::findConnection(*conn, installationId);
  }
  // A missing or unknown id, or a connection of another provider, shows only the form that asks
  // for a connection id.
  if (!c || c->provider != p.key) {
    content += "<form method=\"get\"><label>Connection id <input name=\"installationId\"></label>"
               "<button type=\"submit\">Open</button></form>";
    return html(200, name + " console", content);
  }
  for (const auto& r : resourcesOf(p.key, c->accountLogin)) {
    content += "<h2>" + escapeHtml(r.name) + "</h2>";
    for (auto event : p.events) {
      content += "<form method=\"post\" action=\"" + action + "\">"
                 "<input type=\"hidden\" name=\"installationId\" value=\"" + escapeHtml(c->id) + "\">"
                 "<input type=\"hidden\" name=\"resourceId\" value=\"" + escapeHtml(r.id) + "\">"
                 "<input type=\"hidden\" name=\"event\" value=\"" + escapeHtml(std::string(event)) + "\">";
      // Vercel events always target "production". A resource with lists sends its first list, for
      // example "list-backlog" for the roadmap board.
      if (p.key == "vercel") content += "<input type=\"hidden\" name=\"target\" value=\"production\">";
      if (!r.lists.empty()) content += "<input type=\"hidden\" name=\"listId\" value=\"" + escapeHtml(r.lists.front().first) + "\">";
      content += "<span>" + escapeHtml(std::string(event)) + "</span> <button type=\"submit\">Send event</button></form>";
    }
  }
  return html(200, name + " console", content);
}

}  // namespace

void registerRoutes(http::Router& router, app::Services& s) {
  http::Router::Scope scope(router, "/sim");
  scope.get("/{segment}/authorize", [&s](RequestContext& ctx) { return consentPage(ctx, s); });
  scope.post("/{segment}/authorize", [&s](RequestContext& ctx) { return decide(ctx, s); });
  scope.get("/{segment}/console", [&s](RequestContext& ctx) { return console(ctx, s); });
  scope.post("/{segment}/events", [&s](RequestContext& ctx) { return sendEvent(ctx, s); });
}

}  // namespace corvane::apps_sim
