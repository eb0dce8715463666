/*
 * Turns the command line into Options and the environment into Settings. parseOptions walks the
 * arguments once, pulling a value after each option that takes one, and reports the first problem
 * as a message instead of throwing. Environment values that are empty or do not parse leave the
 * defaults in place.
 */
#include "app/options.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace corvane::app {

namespace {
// Splits on the last colon so a bracketed IPv6 host works: "[::1]:8787" gives host ::1 and port
// 8787. A leading colon, an empty or non-numeric port, trailing characters or a port above 65535
// give nullopt; port 0 passes.
std::optional<std::pair<std::string, unsigned short>> parseListen(const std::string& value) {
  auto colon = value.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string host = value.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  unsigned port = 0;
  const char* first = value.data() + colon + 1;
  const char* last = value.data() + value.size();
  auto [ptr, ec] = std::from_chars(first, last, port);
  if (ec != std::errc() || ptr != last || first == last || port > 65535) return std::nullopt;
  return std::make_pair(host, static_cast<unsigned short>(port));
}
}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
  Options o;
  auto fail = [](std::string msg) { return ParsedOptions{std::nullopt, std::move(msg)}; };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto& a = args[i];
    // Consumes the next argument by advancing i, so the loop skips it; at the end of the list it
    // returns nullopt and leaves i unchanged.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    // --help only sets a flag and parsing goes on, so a later bad option still fails.
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--fault-injection") {
      o.faultInjection = true;
    } else if (a == "--listen") {
      auto v = value();
      auto parsed = v ? parseListen(*v) : std::nullopt;
      if (!parsed) return fail("--listen needs HOST:PORT, for example 127.0.0.1:8787");
      // A repeated option overwrites the earlier one, so the last one wins.
      o.host = parsed->first;
      o.port = parsed->second;
    } else if (a == "--data") {
      auto v = value();
      if (!v || v->empty()) return fail("--data needs a folder");
      o.dataDir = *v;
    } else if (a == "--web") {
      auto v = value();
      if (!v || v->empty()) return fail("--web needs a folder");
      o.webDir = *v;
    } else if (a == "--seed") {
      auto v = value();
      if (!v || *v != "demo") return fail("--seed accepts only: demo");
      o.seedDemo = true;
    } else {
      return fail("unknown option: " + a);
    }
  }
  return ParsedOptions{o, {}};
}

std::string usage() {
  return R"(Usage: corvane-service [options]

Serves the Corvane main API (/main), chat API (/chat), stored files (/cdn)
and the built interface (/).

Options:
  --listen HOST:PORT   address to listen on (default 127.0.0.1:8787)
  --data DIR           data folder: database, token secret, cdn/ files
                       (default var/data, relative to the current folder)
  --web DIR            folder of the built interface, served at /; routes
                       without a file fall back to DIR/index.html
  --seed demo          create the demo workspaces and accounts if missing
  --fault-injection    enable /__test/faults (tests only)
  --help               show this text

Settings (environment):
  CORVANE_TOKEN_SECRET   secret for signing session tokens; when unset, one is
                         generated into DATA/token-secret on first start
  CORVANE_CORS_ORIGINS   extra allowed origins, comma-separated
  CORVANE_DEMO_PASSWORD  password of the demo accounts (default corvane-demo)
  CORVANE_PAYMENT_WEBHOOK_SECRET
                         secret signing the payment sandbox's webhook events;
                         when unset, one is generated into
                         DATA/payment-webhook-secret on first start
  CORVANE_PUBLIC_URL     address put into mailed links (default the service's
                         own http://HOST:PORT); mails go to DATA/outbox/
  CORVANE_TEST_CHEAP_PASSWORD_HASHES=1
                         tests only: hash new passwords at the lowest cost, so
                         test sign-ins are quick; never for real accounts
)";
}

Settings Settings::fromEnvironment() {
  Settings s;
  // An empty CORVANE_TOKEN_SECRET counts as unset, leaving tokenSecret empty.
  if (const char* v = std::getenv("CORVANE_TOKEN_SECRET"); v && *v) s.tokenSecret = v;
  // Unlike the other settings, an empty origins list is taken as it is.
  if (const char* v = std::getenv("CORVANE_CORS_ORIGINS")) s.corsOrigins = v;
  if (const char* v = std::getenv("CORVANE_DEMO_PASSWORD"); v && *v) s.demoPassword = v;
  if (const char* v = std::getenv("CORVANE_PUBLIC_URL"); v && *v) s.publicUrl = v;
  // Only the exact value 1 enables it; any other value, "true" included, sets false.
  if (const char* v = std::getenv("CORVANE_TEST_CHEAP_PASSWORD_HASHES")) s.cheapPasswordHashes = std::string_view(v) == "1";
  if (const char* v = std::getenv("CORVANE_PRESENCE_GRACE_MS"); v && *v) {
    char* end = nullptr;
    long long ms = std::strtoll(v, &end, 10);
    // end must reach the terminator, so "15s" is ignored; 0 is accepted for the grace, while the
    // two settings below need more than 0.
    if (*end == '\0' && ms >= 0) s.presenceGrace = std::chrono::milliseconds(ms);
  }
  if (const char* v = std::getenv("CORVANE_CALL_RING_MS"); v && *v) {
    char* end = nullptr;
    long long ms = std::strtoll(v, &end, 10);
    if (*end == '\0' && ms > 0) s.callRing = std::chrono::milliseconds(ms);
  }
  if (const char* v = std::getenv("CORVANE_HTTP_IDLE_TIMEOUT_MS"); v && *v) {
    char* end = nullptr;
    long long ms = std::strtoll(v, &end, 10);
    if (*end == '\0' && ms > 0) s.httpIdleTimeout = std::chrono::milliseconds(ms);
  }
  return s;
}

}  // namespace corvane::app
