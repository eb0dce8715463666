/*
 * Answers each request in a fixed order: a CORS preflight first, then an injected fault status,
 * then the router, then the /cdn file store, a 404 for other service paths, and last the web
 * interface. Exceptions thrown while routing become JSON errors in handle. Every answer except a
 * preflight passes through finish, which adds the CORS headers and nosniff. Body limits are looked
 * up by exact path among the entries added by allowLargeBody.
 */
#include "http/dispatcher.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "db/database.hpp"
#include "http/static_files.hpp"

namespace corvane::http {

namespace {
// Matches whole path segments: "/chat" and "/chat/x" match the prefix "/chat", but "/chatter" does
// not.
bool hasPrefix(std::string_view path, std::string_view prefix) {
  return path == prefix || (path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix &&
                            path[prefix.size()] == '/');
}

std::string allowHeader(const std::vector<Method>& methods) {
  std::string out;
  for (auto m : methods) {
    if (!out.empty()) out += ", ";
    out += methodName(m);
  }
  return out;
}
}  // namespace

bool isServicePath(std::string_view path) {
  return hasPrefix(path, "/main") || hasPrefix(path, "/chat") || hasPrefix(path, "/cdn") ||
         hasPrefix(path, "/__test");
}

Dispatcher::Dispatcher(Router router, CorsPolicy cors, Config config, FaultInjector* faults)
    : router_(std::move(router)), cors_(std::move(cors)), config_(std::move(config)), faults_(faults) {}

std::optional<Fault> Dispatcher::takeFault(const Request& req) const {
  if (!faults_) return std::nullopt;
  return faults_->take(req);
}

Response Dispatcher::handle(const Request& req, const std::optional<Fault>& fault) const {
  if (cors_.isPreflight(req)) return cors_.preflight(req);
  // A fault that carries only a delay falls through to normal handling; the caller waits out the
  // delay.
  if (fault && fault->status) return finish(req, Response::error(*fault->status, "Injected fault"));
  Response res;
  try {
    res = route(req);
  } catch (const HttpError& e) {
    // An HttpError's message goes to the client, while database and other errors are logged and
    // answered with a generic 500.
    res = Response::error(e.status(), e.what());
  } catch (const db::DbError& e) {
    spdlog::error("{} {}: database error: {}", req.methodText, req.path, e.what());
    res = Response::error(500, "Internal server error");
  } catch (const std::exception& e) {
    spdlog::error("{} {}: unexpected error: {}", req.methodText, req.path, e.what());
    res = Response::error(500, "Internal server error");
  }
  return finish(req, std::move(res));
}

Response Dispatcher::tooLarge(const Request& req) const {
  const auto* large = largeBodyFor(req.path);
  return finish(req, Response::error(413, large ? large->tooLargeText : "Request body too large"));
}

void Dispatcher::allowLargeBody(std::string path, std::size_t limit, std::string tooLargeText) {
  largeBodies_.push_back(LargeBody{std::move(path), limit, std::move(tooLargeText)});
}

const Dispatcher::LargeBody* Dispatcher::largeBodyFor(std::string_view path) const {
  for (const auto& large : largeBodies_) {
    if (large.path == path) return &large;
  }
  return nullptr;
}

std::size_t Dispatcher::bodyLimit(std::string_view path) const {
  const auto* large = largeBodyFor(path);
  // Paths without an entry get kMaxBodyBytes; if a path was added twice, the first entry wins.
  return large ? large->limit : kMaxBodyBytes;
}

std::size_t Dispatcher::largestBodyLimit() const {
  // Starts from kMaxBodyBytes, so the result is never below it, even with no entries.
  std::size_t largest = kMaxBodyBytes;
  for (const auto& large : largeBodies_) largest = std::max(largest, large.limit);
  return largest;
}

Response Dispatcher::route(const Request& req) const {
  auto match = router_.match(req.method, req.path);
  switch (match.outcome) {
    case Router::Outcome::Found: {
      RequestContext ctx(req, std::move(match.params));
      Response res = (*match.handler)(ctx);
      // Answers may carry tokens or private data; no cache should keep them.
      if (!res.header("Cache-Control")) res.set("Cache-Control", "no-store");
      return res;
    }
    case Router::Outcome::MethodNotAllowed: {
      Response res = Response::error(405, "Method not allowed");
      res.set("Allow", allowHeader(match.allowed));
      return res;
    }
    case Router::Outcome::NotFound:
      break;
  }
  // Reached only when no route matched, so a route under /cdn takes precedence over stored files.
  if (hasPrefix(req.path, "/cdn")) {
    if (req.method != Method::Get && req.method != Method::Head) {
      Response res = Response::error(405, "Method not allowed");
      res.set("Allow", "GET, HEAD");
      return res;
    }
    // substr(4) drops "/cdn", so "/cdn/a/b" is served as "/a/b" and "/cdn" itself as an empty
    // path.
    return serveCdn(config_.cdnRoot, std::string_view(req.path).substr(4));
  }
  // Unrouted API paths get a JSON 404 instead of falling through to the interface.
  if (isServicePath(req.path)) return Response::error(404, "Not found");
  return serveWeb(config_.webRoot, req);
}

Response Dispatcher::finish(const Request& req, Response res) const {
  // These headers replace any of the same name the handler set, because set matches names
  // case-insensitively.
  cors_.decorate(req, res);
  res.set("X-Content-Type-Options", "nosniff");
  return res;
}

}  // namespace corvane::http
