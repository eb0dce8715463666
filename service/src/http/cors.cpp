/*
 * Builds the list of allowed origins and applies it to requests. preflight answers an OPTIONS
 * request that carries an origin and a requested method, and decorate adds the allow-origin header
 * to any other answer. Both echo the request's own origin, and only when it appears verbatim in
 * the list.
 */
#include "http/cors.hpp"

#include <algorithm>

namespace corvane::http {

namespace {
constexpr std::string_view kAllowedMethods = "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS";
constexpr std::string_view kAllowedHeaders = "Authorization, Content-Type";

std::string trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}
}  // namespace

CorsPolicy CorsPolicy::forService(std::string_view host, unsigned short port,
                                  std::string_view extraCsv) {
  std::vector<std::string> origins{
      "corvane://app",
      "http://" + std::string(host) + ":" + std::to_string(port),
      "http://127.0.0.1:5173",
      "http://localhost:5173",
  };
  // Example: " origin-a/ ,,*" yields only "origin-a"; the item is trimmed and loses its trailing
  // slash, and the empty item and the wildcard are dropped.
  while (!extraCsv.empty()) {
    auto comma = extraCsv.find(',');
    auto item = trim(extraCsv.substr(0, comma));
    while (!item.empty() && item.back() == '/') item.pop_back();
    // A wildcard would defeat the point of the list; it is ignored.
    if (!item.empty() && item != "*") origins.push_back(item);
    if (comma == std::string_view::npos) break;
    extraCsv.remove_prefix(comma + 1);
  }
  return CorsPolicy(std::move(origins));
}

bool CorsPolicy::allows(std::string_view origin) const {
  // Comparison is exact and case-sensitive, so an origin that differs only in case or by a
  // trailing slash is refused.
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

bool CorsPolicy::isPreflight(const Request& req) const {
  return req.method == Method::Options && req.header("origin") &&
         req.header("access-control-request-method");
}

Response CorsPolicy::preflight(const Request& req) const {
  auto origin = req.header("origin");
  // A refused origin gets a 403 without CORS headers, so the browser will not send the real
  // request.
  if (!origin || !allows(*origin)) return Response::error(403, "Origin not allowed");
  Response res = Response::empty(204);
  res.set("Access-Control-Allow-Methods", std::string(kAllowedMethods));
  res.set("Access-Control-Allow-Headers", std::string(kAllowedHeaders));
  // Lets the browser reuse this preflight answer for 600 seconds.
  res.set("Access-Control-Max-Age", "600");
  decorate(req, res);
  return res;
}

void CorsPolicy::decorate(const Request& req, Response& res) const {
  auto origin = req.header("origin");
  if (!origin || !allows(*origin)) return;
  res.set("Access-Control-Allow-Origin", std::string(*origin));
  // Vary: Origin stops a shared cache from serving one origin's allow header to another.
  res.set("Vary", "Origin");
}

}  // namespace corvane::http
