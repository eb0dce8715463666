#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "http/message.hpp"

namespace corvane::http {

using Params = std::map<std::string, std::string, std::less<>>;

// What a handler gets: the request, the path parameters of its pattern and a
// lazily parsed JSON body.
class RequestContext {
 public:
  RequestContext(const Request& req, Params params) : req_(req), params_(std::move(params)) {}

  const Request& request() const { return req_; }
  const std::string& param(std::string_view name) const;
  std::optional<std::string> query(std::string_view name) const;
  // The body as a JSON object; 400 when it is empty, malformed or not an object.
  const nlohmann::json& jsonBody();

 private:
  const Request& req_;
  Params params_;
  std::optional<nlohmann::json> body_;
};

using Handler = std::function<Response(RequestContext&)>;

// Method + path pattern routing. Patterns are literal segments and "{name}"
// segments, e.g. "/main/orgs/{orgId}/members".
class Router {
 public:
  enum class Outcome { Found, NotFound, MethodNotAllowed };
  struct Match {
    Outcome outcome = Outcome::NotFound;
    const Handler* handler = nullptr;
    Params params;
    std::vector<Method> allowed;  // filled for MethodNotAllowed
  };

  void add(Method method, std::string_view pattern, Handler handler);
  Match match(Method method, std::string_view path) const;

  // Registers routes under a common prefix ("/main", "/chat").
  class Scope {
   public:
    Scope(Router& router, std::string prefix) : router_(router), prefix_(std::move(prefix)) {}
    void get(std::string_view p, Handler h) { add(Method::Get, p, std::move(h)); }
    void post(std::string_view p, Handler h) { add(Method::Post, p, std::move(h)); }
    void put(std::string_view p, Handler h) { add(Method::Put, p, std::move(h)); }
    void patch(std::string_view p, Handler h) { add(Method::Patch, p, std::move(h)); }
    void del(std::string_view p, Handler h) { add(Method::Delete, p, std::move(h)); }
    void add(Method m, std::string_view p, Handler h) {
      router_.add(m, prefix_ + std::string(p), std::move(h));
    }

   private:
    Router& router_;
    std::string prefix_;
  };

 private:
  struct Route {
    Method method;
    std::vector<std::string> segments;  // "{x}" marks a parameter
    Handler handler;
  };
  std::vector<Route> routes_;
};

std::vector<std::string_view> splitPath(std::string_view path);

}  // namespace corvane::http
