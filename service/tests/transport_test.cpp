// Cross-cutting HTTP behaviour: CORS, static files, body limit, injected faults.
#include <gtest/gtest.h>

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <fstream>
#include <thread>

#include "http/message.hpp"
#include "support.hpp"

namespace corvane::testing {
namespace {

TEST(Cors, PreflightAndAnswersForListedOriginsOnly) {
  TestServer server;
  // The server listens on a port chosen at run time, so its own origin can only be built after it
  // starts.
  const std::string self = "http://127.0.0.1:" + std::to_string(server.port());
  struct Case {
    std::string origin;
    bool allowed;
  };
  for (const auto& c : std::vector<Case>{{"corvane://app", true},
                                         {self, true},
                                         {"http://localhost:5173", true},
                                         {"http://127.0.0.1:5173", true},
                                         {"https://evil.example", false},
                                         {"null", false}}) {
    SCOPED_TRACE(c.origin);
    auto pre = server.request("OPTIONS", "/main/auth/login", std::nullopt,
                              {{"Origin", c.origin},
                               {"Access-Control-Request-Method", "POST"},
                               {"Access-Control-Request-Headers", "authorization,content-type"}});
    // The GET succeeds for every origin; CORS only decides whether the allow-origin header comes
    // back, and the browser does the refusing.
    auto get = server.request("GET", "/main/health", std::nullopt, {{"Origin", c.origin}});
    EXPECT_EQ(get.status, 200);
    if (c.allowed) {
      EXPECT_EQ(pre.status, 204);
      EXPECT_EQ(pre.header("access-control-allow-origin"), c.origin);
      EXPECT_NE(pre.header("access-control-allow-methods").find("POST"), std::string::npos);
      // Allowed headers come back in canonical capitalisation, not echoed from the lowercase
      // request value.
      EXPECT_EQ(pre.header("access-control-allow-headers"), "Authorization, Content-Type");
      EXPECT_EQ(get.header("access-control-allow-origin"), c.origin);
    } else {
      // A refused preflight gets 403 with no allow-origin header at all.
      EXPECT_EQ(pre.status, 403);
      EXPECT_EQ(pre.header("access-control-allow-origin"), "");
      EXPECT_EQ(get.header("access-control-allow-origin"), "");
    }
  }
}

TEST(StaticFiles, InterfaceFallbackAndNoTraversal) {
  TestServer server;
  {
    // The inner braces close the stream, so the file is flushed before any request reads it.
    std::ofstream(server.dataDir() / "cdn" / "hello.txt") << "stored file";
  }
  struct Case {
    const char* method;
    std::string target;
    int status;
    std::string contentType;  // prefix
    std::string body;         // substring
  };
  const std::string index = "<title>Corvane</title>";
  // Extensionless interface routes, including ones with a query, fall back to the index page,
  // while a missing asset gets a JSON 404 instead of the index. Plain and percent-encoded dot
  // segments must all end in 404, under both the web folder and /cdn.
  for (const auto& c : std::vector<Case>{
           {"GET", "/", 200, "text/html", index},
           {"GET", "/login", 200, "text/html", index},
           {"GET", "/select-workspace?x=1", 200, "text/html", index},
           {"GET", "/assets/app.js", 200, "text/javascript", "console.log"},
           {"GET", "/assets/missing.js", 404, "application/json", "Not found"},
           {"POST", "/login", 405, "application/json", "Method not allowed"},
           {"GET", "/../secret.txt", 404, "application/json", ""},
           {"GET", "/%2e%2e/secret.txt", 404, "application/json", ""},
           {"GET", "/assets/..%2f..%2fsecret.txt", 404, "application/json", ""},
           {"GET", "/assets/%2e%2e/%2e%2e/secret.txt", 404, "application/json", ""},
           {"GET", "/cdn/hello.txt", 200, "text/plain", "stored file"},
           {"GET", "/cdn/nope.txt", 404, "application/json", "File not found"},
           {"GET", "/cdn/../token-secret", 404, "application/json", ""},
           {"GET", "/cdn/%2e%2e/token-secret", 404, "application/json", ""},
           {"GET", "/cdn/%2e%2e%2fcorvane.db", 404, "application/json", ""},
       }) {
    SCOPED_TRACE(c.target);
    auto res = server.request(c.method, c.target);
    EXPECT_EQ(res.status, c.status);
    // rfind(prefix, 0) == 0 is a starts-with test, so a content type carrying a charset parameter
    // still matches.
    EXPECT_EQ(res.header("content-type").rfind(c.contentType, 0), 0u) << res.header("content-type");
    // An empty expected body is always found, so the traversal cases check only status and type.
    EXPECT_NE(res.body.find(c.body), std::string::npos) << res.body;
    // No response ever carries the internal path-escape message.
    EXPECT_EQ(res.body.find("outside the web folder"), std::string::npos);
  }
}

TEST(StaticFiles, WithoutInterfaceTheRootIsAJsonNotFound) {
  // Without a web folder, "/" falls through to the API's JSON not-found answer.
  TestServer server(ServerSetup{.seedDemo = false, .faultInjection = false, .withWeb = false});
  auto res = server.request("GET", "/");
  EXPECT_EQ(res.status, 404);
  EXPECT_EQ(res.json()["error"], "Not found");
  // Fault injection is off: its path does not exist.
  EXPECT_EQ(server.call("POST", "/__test/faults", nlohmann::json{{"path", "/main/health"}, {"count", 1}}).status, 404);
}

TEST(BodyLimit, OversizedBodiesAreRefusedWith413) {
  TestServer server;
  // One byte over the shared body limit.
  std::string big(http::kMaxBodyBytes + 1, 'x');
  auto res = server.request("POST", "/main/auth/login", big, {{"Content-Type", "application/json"}});
  EXPECT_EQ(res.status, 413);
  EXPECT_EQ(res.json()["error"], "Request body too large");
  // The service is still fine afterwards.
  EXPECT_EQ(server.request("GET", "/main/health").status, 200);
  // Exactly at the limit the body is read (and then judged as JSON).
  std::string atLimit(http::kMaxBodyBytes, ' ');
  // A body exactly at the limit is read; spaces are not valid JSON, hence 400, which shows the
  // limit is inclusive.
  EXPECT_EQ(server.request("POST", "/main/auth/login", atLimit, {{"Content-Type", "application/json"}}).status, 400);
}

// The idle timeout bounds a connection that stops sending, not the length of a
// transfer: a body that keeps arriving is read however long it takes.
TEST(IdleTimeout, BoundsStallsNotSlowTransfers) {
  namespace net = boost::asio;
  using namespace std::chrono_literals;
  constexpr auto kIdle = 2s;
  // A short idle timeout keeps the stall case quick.
  TestServer server(ServerSetup{.seedDemo = false, .faultInjection = false, .withWeb = false, .httpIdleTimeout = kIdle});
  net::io_context ioc;
  auto connect = [&] {
    net::ip::tcp::socket socket(ioc);
    socket.connect({net::ip::make_address("127.0.0.1"), server.port()});
    return socket;
  };
  // read_some returns 0 once it sets an error (end of stream or reset), so the final append adds
  // nothing and the loop ends.
  auto readToEnd = [](net::ip::tcp::socket& socket) {
    std::string out;
    boost::system::error_code ec;
    std::array<char, 4096> buf{};
    while (!ec) out.append(buf.data(), socket.read_some(net::buffer(buf), ec));
    return out;
  };
  const std::string body = R"({"email":"nobody@example.test","password":"not-the-password"})";
  // Connection: close makes the server shut the socket after answering, which lets readToEnd
  // finish.
  const std::string head = "POST /main/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                           "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";

  // Twelve pieces a quarter of a second apart: half again the idle timeout in all.
  auto slow = connect();
  net::write(slow, net::buffer(head));
  // The +1 keeps the piece size above zero and the write count at most twelve. Each 250 ms gap
  // stays far below the 2 s idle limit, while the whole transfer runs past it.
  const std::size_t piece = body.size() / 12 + 1;
  for (std::size_t at = 0; at < body.size(); at += piece) {
    std::this_thread::sleep_for(250ms);
    net::write(slow, net::buffer(body.substr(at, piece)));
  }
  auto answer = readToEnd(slow);
  // 401 rather than a timeout shows the whole body was read and judged.
  EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 401") << answer;
  EXPECT_NE(answer.find("Invalid credentials"), std::string::npos) << answer;

  // A sender that stops part-way is closed on, without an answer.
  auto stalled = connect();
  // Only 10 of the declared Content-Length bytes are sent, then nothing more.
  net::write(stalled, net::buffer(head + body.substr(0, 10)));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(readToEnd(stalled), "");
  // 100 ms of slack allows for timer granularity.
  EXPECT_GE(std::chrono::steady_clock::now() - start, kIdle - 100ms);
}

TEST(FaultInjection, NextMatchingRequestsFailThenRecover) {
  TestServer server;
  auto token = server.login("ada@demo.test");
  // A rule matches by path and method and fails the next count matching requests with the given
  // status.
  auto add = server.call("POST", "/__test/faults",
                         nlohmann::json{{"path", "/chat/channels"}, {"method", "GET"}, {"status", 503}, {"count", 2}});
  ASSERT_EQ(add.status, 200) << add.body;
  // A rule for one path leaves other paths alone.
  EXPECT_EQ(server.call("GET", "/main/health").status, 200);  // other paths untouched
  for (int i = 0; i < 2; ++i) {
    auto res = server.call("GET", "/chat/channels", std::nullopt, token);
    EXPECT_EQ(res.status, 503);
    EXPECT_EQ(res.json()["error"], "Injected fault");
  }
  // Once its count is used up, the rule no longer applies.
  EXPECT_EQ(server.call("GET", "/chat/channels", std::nullopt, token).status, 200);

  // A delay-only rule stalls the request but answers normally.
  ASSERT_EQ(server.call("POST", "/__test/faults",
                        nlohmann::json{{"path", "/main/health"}, {"delayMs", 300}, {"count", 1}}).status, 200);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(server.call("GET", "/main/health").status, 200);
  // The delay of the delay-only rule shows as elapsed time while the status stays 200.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));

  // DELETE clears pending rules.
  ASSERT_EQ(server.call("POST", "/__test/faults", nlohmann::json{{"path", "/main/health"}, {"count", 5}}).status, 200);
  EXPECT_EQ(server.call("DELETE", "/__test/faults").status, 204);
  // Five matches were pending, yet health answers normally after the clear.
  EXPECT_EQ(server.call("GET", "/main/health").status, 200);

  // Refused rules: no path, a zero count, a status outside the HTTP range, and an unknown method.
  for (const auto& bad : {nlohmann::json{{"count", 1}},
                          nlohmann::json{{"path", "/x"}, {"count", 0}},
                          nlohmann::json{{"path", "/x"}, {"count", 1}, {"status", 42}},
                          nlohmann::json{{"path", "/x"}, {"count", 1}, {"method", "FETCH"}}}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_EQ(server.call("POST", "/__test/faults", bad).status, 400);
  }
}

}  // namespace
}  // namespace corvane::testing
