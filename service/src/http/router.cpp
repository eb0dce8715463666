/*
 * Splits URL paths into segments, matches a method and path against the registered patterns, and
 * gives each handler its path parameters, query values and a parsed JSON body. Router::add stores
 * each pattern as a list of segments. Router::match scans the routes in the order they were added,
 * and the first route that fits both path and method wins. Routes that fit the path under another
 * method are gathered into the allowed list for a 405 answer. RequestContext keeps a reference to
 * the Request, so the request must outlive it, and it parses the body once and caches it.
 */
#include "http/router.hpp"

#include <algorithm>

namespace corvane::http {

// Empty segments are dropped, so "/a//b/" gives ["a","b"] and both "/" and "" give none. The loop
// runs up to i == path.size() so that a final segment is still taken: for "/a/b", it pushes "a" at
// i=1 and "b" at i=3. The views point into `path`, so `path` must outlive them.
std::vector<std::string_view> splitPath(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i <= path.size()) {
    auto next = path.find('/', i);
    if (next == std::string_view::npos) next = path.size();
    if (next > i) out.push_back(path.substr(i, next - i));
    i = next + 1;
  }
  return out;
}

const std::string& RequestContext::param(std::string_view name) const {
  auto it = params_.find(name);
  // A missing name means the handler asked for a parameter its own pattern does not declare, so
  // this throws logic_error rather than HttpError.
  if (it == params_.end()) throw std::logic_error("route has no parameter " + std::string(name));
  return it->second;
}

// Scans the pairs left to right and returns the first one whose decoded key equals `name`. A key
// that fails to decode is skipped, but a malformed value for the wanted key answers 400.
std::optional<std::string> RequestContext::query(std::string_view name) const {
  std::string_view q = req_.query;
  while (!q.empty()) {
    auto amp = q.find('&');
    auto pair = q.substr(0, amp);
    auto eq = pair.find('=');
    auto key = percentDecode(pair.substr(0, eq), true);
    if (key && *key == name) {
      // A key with no '=' counts as present with an empty value, so "b" in "a=1&b" yields "".
      if (eq == std::string_view::npos) return std::string();
      auto value = percentDecode(pair.substr(eq + 1), true);
      if (!value) throw HttpError(400, "Malformed query string");
      return value;
    }
    if (amp == std::string_view::npos) break;
    q.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

const nlohmann::json& RequestContext::jsonBody() {
  if (!body_) {
    if (req_.body.empty()) throw HttpError(400, "Request body must be a JSON object");
    // Parsing with exceptions turned off returns a discarded value instead of throwing, which is
    // checked on the next line.
    auto parsed = nlohmann::json::parse(req_.body, nullptr, false);
    if (parsed.is_discarded()) throw HttpError(400, "Malformed JSON body");
    if (!parsed.is_object()) throw HttpError(400, "Request body must be a JSON object");
    body_ = std::move(parsed);
  }
  return *body_;
}

void Router::add(Method method, std::string_view pattern, Handler handler) {
  Route r{method, {}, std::move(handler)};
  // The segments are copied into owned strings because splitPath returns views into the caller's
  // pattern.
  for (auto seg : splitPath(pattern)) r.segments.emplace_back(seg);
  routes_.push_back(std::move(r));
}

Router::Match Router::match(Method method, std::string_view path) const {
  Match result;
  auto segments = splitPath(path);
  for (const auto& route : routes_) {
    if (route.segments.size() != segments.size()) continue;
    Params params;
    bool ok = true;
    for (std::size_t i = 0; i < segments.size() && ok; ++i) {
      const auto& pat = route.segments[i];
      // A parameter needs at least one character between the braces; "{}" has size 2 and is
      // compared literally.
      if (pat.size() > 2 && pat.front() == '{' && pat.back() == '}') {
        // Path text is decoded before it is stored as a parameter. If decoding fails or gives an
        // empty result, this route is rejected for the request.
        auto decoded = percentDecode(segments[i]);
        if (!decoded || decoded->empty()) {
          ok = false;
        } else {
          params.emplace(pat.substr(1, pat.size() - 2), std::move(*decoded));
        }
      } else {
        // Literal segments are compared as sent, without decoding.
        ok = pat == segments[i];
      }
    }
    if (!ok) continue;
    // HEAD is served by GET routes; Session::send then sends only the length of the answer for
    // HEAD.
    if (route.method == method || (method == Method::Head && route.method == Method::Get)) {
      result.outcome = Outcome::Found;
      result.handler = &route.handler;
      result.params = std::move(params);
      return result;
    }
    // A path match under another method marks the result as 405 but keeps scanning, because a
    // later route may fit both and return Found. Each method is listed once, in the order the
    // routes were added.
    result.outcome = Outcome::MethodNotAllowed;
    if (std::find(result.allowed.begin(), result.allowed.end(), route.method) == result.allowed.end()) {
      result.allowed.push_back(route.method);
    }
  }
  return result;
}

}  // namespace corvane::http
