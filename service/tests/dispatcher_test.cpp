// The dispatcher and option parsing without a network.
#include <gtest/gtest.h>

#include "app/options.hpp"
#include "http/dispatcher.hpp"

namespace corvane::http {
namespace {

// Four routes: a normal reply, an HttpError, an unexpected exception, and a JSON echo of the
// request body. The CORS policy is built from an empty list.
Dispatcher makeDispatcher() {
  Router router;
  router.add(Method::Get, "/main/echo/{id}", [](RequestContext& ctx) {
    return Response::json(200, {{"id", ctx.param("id")}, {"q", ctx.query("q").value_or("-")}});
  });
  router.add(Method::Get, "/main/teapot", [](RequestContext&) -> Response {
    throw HttpError(418, "short and stout");
  });
  router.add(Method::Get, "/main/boom", [](RequestContext&) -> Response {
    throw std::runtime_error("secret internals");
  });
  router.add(Method::Post, "/main/json", [](RequestContext& ctx) {
    return Response::json(200, ctx.jsonBody());
  });
  return Dispatcher(std::move(router), CorsPolicy({}), {std::nullopt, "/nonexistent"}, nullptr);
}

TEST(Dispatcher, MapsHandlerOutcomesToAnswers) {
  auto d = makeDispatcher();
  struct Case {
    Method method;
    std::string target;
    int status;
    std::string body;
  };
  // Path parameters and query values are decoded, with %20 and + both becoming spaces. An
  // HttpError keeps its status and message. Any other exception becomes a generic 500, so its text
  // never reaches the client. A known path with the wrong method gives 405, and an unknown path
  // gives 404.
  for (const auto& c : std::vector<Case>{
           {Method::Get, "/main/echo/a%20b?q=x+y", 200, R"({"id":"a b","q":"x y"})"},
           {Method::Get, "/main/teapot", 418, R"({"error":"short and stout"})"},
           {Method::Get, "/main/boom", 500, R"({"error":"Internal server error"})"},
           {Method::Delete, "/main/echo/1", 405, R"({"error":"Method not allowed"})"},
           {Method::Get, "/main/echo", 404, R"({"error":"Not found"})"},
           {Method::Get, "/", 404, R"({"error":"Not found"})"},
       }) {
    SCOPED_TRACE(c.target);
    auto res = d.handle(Request::make(c.method, c.target));
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.body, c.body);
  }
  auto notAllowed = d.handle(Request::make(Method::Put, "/main/teapot"));
  // A 405 lists the methods the path does allow.
  EXPECT_EQ(notAllowed.header("Allow"), "GET");
}

TEST(Options, ParsesAndRejects) {
  using app::parseOptions;
  // --listen is split at the colon into host and port.
  auto ok = parseOptions({"--listen", "0.0.0.0:9000", "--data", "d", "--web", "w", "--seed", "demo",
                          "--fault-injection"});
  ASSERT_TRUE(ok.options) << ok.error;
  EXPECT_EQ(ok.options->host, "0.0.0.0");
  EXPECT_EQ(ok.options->port, 9000);
  EXPECT_EQ(ok.options->dataDir, "d");
  EXPECT_EQ(ok.options->webDir, std::filesystem::path("w"));
  EXPECT_TRUE(ok.options->seedDemo);
  EXPECT_TRUE(ok.options->faultInjection);

  auto defaults = parseOptions({});
  ASSERT_TRUE(defaults.options);
  EXPECT_EQ(defaults.options->port, 8787);
  EXPECT_EQ(defaults.options->dataDir, "var/data");
  EXPECT_FALSE(defaults.options->webDir);

  for (const auto& bad : std::vector<std::vector<std::string>>{
           {"--listen", "8787"}, {"--listen", "h:99999"}, {"--listen"}, {"--seed", "prod"}, {"--bogus"}}) {
    EXPECT_FALSE(parseOptions(bad).options) << bad[0];
  }
}

}  // namespace
}  // namespace corvane::http
