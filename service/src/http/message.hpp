#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::http {

// Upper bound for request bodies; larger ones are answered with 413.
constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

enum class Method { Get, Head, Post, Put, Patch, Delete, Options, Other };

Method methodFromName(std::string_view name);
std::string_view methodName(Method m);

using Headers = std::vector<std::pair<std::string, std::string>>;

// A request as the handlers see it, independent of the transport.
struct Request {
  Method method = Method::Get;
  std::string methodText;  // as sent, for logs
  std::string target;      // path and query as sent
  std::string path;        // target without the query
  std::string query;       // text after '?', without it
  Headers headers;         // names lower-cased
  std::string body;

  std::optional<std::string_view> header(std::string_view lowerName) const;
  static Request make(Method method, std::string target, std::string body = {},
                      Headers headers = {});
};

struct Response {
  int status = 200;
  std::string body;
  Headers headers;

  static Response json(int status, const nlohmann::json& body);
  static Response error(int status, std::string_view message);
  static Response empty(int status = 204);

  void set(std::string name, std::string value);
  std::optional<std::string_view> header(std::string_view name) const;
};

// Thrown inside a handler to answer with `status` and {"error": message}.
class HttpError : public std::runtime_error {
 public:
  HttpError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// Percent-decoding of a path segment or query component. `plusIsSpace` for
// query strings. None when an escape is malformed.
std::optional<std::string> percentDecode(std::string_view in, bool plusIsSpace = false);

}  // namespace corvane::http
