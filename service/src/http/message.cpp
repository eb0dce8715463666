/*
 * Request and response helpers: mapping between methods and their names, building a request that
 * splits the target into path and query and lowercases header names, JSON and empty responses, and
 * percent decoding. Request::header expects an already lowercase name because make lowercased the
 * stored keys, while Response headers keep their given case and are compared case-insensitively.
 */
#include "http/message.hpp"

#include <algorithm>
#include <cctype>

namespace corvane::http {

namespace {
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

Method methodFromName(std::string_view n) {
  // Matching is case-sensitive, so "get" gives Method::Other.
  if (n == "GET") return Method::Get;
  if (n == "HEAD") return Method::Head;
  if (n == "POST") return Method::Post;
  if (n == "PUT") return Method::Put;
  if (n == "PATCH") return Method::Patch;
  if (n == "DELETE") return Method::Delete;
  if (n == "OPTIONS") return Method::Options;
  return Method::Other;
}

std::string_view methodName(Method m) {
  switch (m) {
    case Method::Get: return "GET";
    case Method::Head: return "HEAD";
    case Method::Post: return "POST";
    case Method::Put: return "PUT";
    case Method::Patch: return "PATCH";
    case Method::Delete: return "DELETE";
    case Method::Options: return "OPTIONS";
    case Method::Other: break;
  }
  return "OTHER";
}

std::optional<std::string_view> Request::header(std::string_view lowerName) const {
  for (const auto& [k, v] : headers) {
    // Returns the first header with that name; repeated headers are not merged.
    if (k == lowerName) return std::string_view(v);
  }
  return std::nullopt;
}

Request Request::make(Method method, std::string target, std::string body, Headers headers) {
  Request r;
  r.method = method;
  r.methodText = std::string(methodName(method));
  r.target = std::move(target);
  // Only the first '?' splits: "/a?b?c" gives path "/a" and query "b?c". The path is not
  // percent-decoded.
  auto q = r.target.find('?');
  r.path = r.target.substr(0, q);
  if (q != std::string::npos) r.query = r.target.substr(q + 1);
  for (auto& [k, v] : headers) {
    std::string lower = k;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    r.headers.emplace_back(std::move(lower), std::move(v));
  }
  r.body = std::move(body);
  return r;
}

Response Response::json(int status, const nlohmann::json& body) {
  Response r;
  r.status = status;
  // Replace invalid UTF-8 instead of throwing: stored text came from clients.
  r.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  r.set("Content-Type", "application/json; charset=utf-8");
  return r;
}

Response Response::error(int status, std::string_view message) {
  return json(status, {{"error", message}});
}

Response Response::empty(int status) {
  Response r;
  r.status = status;
  return r;
}

void Response::set(std::string name, std::string value) {
  for (auto& [k, v] : headers) {
    if (iequals(k, name)) {
      v = std::move(value);
      return;
    }
  }
  // A new name is appended; an existing one, in any case, has its value replaced and keeps its
  // first spelling.
  headers.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string_view> Response::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (iequals(k, name)) return std::string_view(v);
  }
  return std::nullopt;
}

std::optional<std::string> percentDecode(std::string_view in, bool plusIsSpace) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '%') {
      // A '%' needs two more characters, so a trailing "%4" fails, while "a%2Fb" decodes to "a/b".
      if (i + 2 >= in.size()) return std::nullopt;
      auto hex = [](char h) -> int {
        if (h >= '0' && h <= '9') return h - '0';
        if (h >= 'a' && h <= 'f') return h - 'a' + 10;
        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
        return -1;
      };
      int hi = hex(in[i + 1]), lo = hex(in[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // The decoded byte may have any value, including NUL; the output is not checked as UTF-8.
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace corvane::http
