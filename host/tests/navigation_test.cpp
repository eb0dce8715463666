// Where the window may go: the interface stays, outward addresses leave
// through the opener, everything else is refused.
#include "core/navigation.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(Navigation, MainFrameNewWindowAndFramesOfUnknownKind) {
  constexpr auto P = Navigation::Proceed;
  constexpr auto O = Navigation::OpenOutside;
  constexpr auto R = Navigation::Refuse;
  struct Case {
    const char* uri;
    Navigation main_frame, new_window, any_frame;
    const char* scheme;
  };
  const Case cases[] = {
      {"corvane://app/", P, R, P, "corvane"},
      {"corvane://app", P, R, P, "corvane"},
      {"corvane://app/select-workspace?x=1", P, R, P, "corvane"},
      {"corvane://apple/", R, R, R, "corvane"},
      {"corvane://app.evil/", R, R, R, "corvane"},
      {"https://example.com/a?token=secret", O, O, P, "https"},
      {"HTTP://example.com/", O, O, P, "http"},
      {"mailto:ada@demo.test", O, O, O, "mailto"},
      {"tel:+15551234", O, O, O, "tel"},
      {"ftp://example.com/x", R, R, R, "ftp"},
      {"file:///etc/passwd", R, R, R, "file"},
      {"corvane-file://localhost/x", R, R, R, "corvane-file"},
      {"about:blank", R, R, P, "about"},
      {"data:text/html,<p>x", R, R, P, "data"},
      {"blob:corvane://app/1", R, R, P, "blob"},
      {"javascript:alert(1)", R, R, R, "javascript"},
      {"", R, R, R, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    const auto main = decide_main_frame(c.uri);
    EXPECT_EQ(main.action, c.main_frame);
    EXPECT_EQ(main.scheme, c.scheme);
    EXPECT_EQ(decide_new_window(c.uri).action, c.new_window);
    EXPECT_EQ(decide_any_frame(c.uri).action, c.any_frame);
  }
}

// The payment checkout pages of the configured service may show in the
// window, because they send it back to the interface; nothing else may.
TEST(Navigation, CheckoutPagesOfTheConfiguredServiceStayInTheWindow) {
  const std::string pages[] = {checkout_pages("http://127.0.0.1:8787/main")};
  ASSERT_EQ(pages[0], "http://127.0.0.1:8787/payments-sandbox/");
  constexpr auto P = Navigation::Proceed;
  constexpr auto O = Navigation::OpenOutside;
  struct Case {
    const char* uri;
    Navigation main_frame;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8787/payments-sandbox/checkout/3f2a", P},
      {"HTTP://127.0.0.1:8787/payments-sandbox/checkout/3f2a?x=1#y", P},
      {"http://127.0.0.1:8787/payments-sandbox/portal/7", P},
      {"http://127.0.0.1:8787/payments-sandbox", O},              // not below the prefix
      {"http://127.0.0.1:8787/payments-sandboxes/x", O},
      {"http://127.0.0.1:8787/main/billing/status", O},            // the service's other paths
      {"http://127.0.0.1:8787/payments-sandbox/../main/x", O},
      {"http://127.0.0.1:8787/payments-sandbox/%2e%2e/main/x", O},
      {"http://127.0.0.1:8788/payments-sandbox/checkout/1", O},    // another port
      {"https://127.0.0.1:8787/payments-sandbox/checkout/1", O},   // another scheme
      {"http://127.0.0.1:8787@evil.test/payments-sandbox/checkout/1", O},
      {"http://evil.test/?http://127.0.0.1:8787/payments-sandbox/", O},
      {"http://localhost:8787/payments-sandbox/checkout/1", O},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(decide_main_frame(c.uri, pages).action, c.main_frame);
    // A new window never shows it: there is one window.
    EXPECT_EQ(decide_new_window(c.uri).action, O);
  }
  EXPECT_EQ(decide_main_frame("corvane://app/payment-verification", pages).action, P);
}

TEST(Navigation, OriginsOfConfiguredAddresses) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1:8787/main", "http://127.0.0.1:8787"},
      {"https://API.Corvane.example/main", "https://api.corvane.example"},
      {"https://api.corvane.example:443/main", "https://api.corvane.example"},
      {"http://api.corvane.example:80", "http://api.corvane.example"},
      {"http://[::1]:80/main", "http://[::1]"},
      {"http://[::1]:8787/main", "http://[::1]:8787"},
      {"corvane://app/", ""},
      {"ftp://example.com/", ""},
      {"http://user@example.com/", ""},
      {"not an address", ""},
  };
  for (const auto& [url, origin] : cases) EXPECT_EQ(web_origin(url), origin) << url;
  EXPECT_EQ(checkout_pages("corvane://app"), "");
  const std::string pages[] = {checkout_pages("https://api.corvane.example:443/main")};
  EXPECT_TRUE(is_in_window_page("https://api.corvane.example/payments-sandbox/checkout/1", pages));
}

TEST(Navigation, LoggedAddressesLeaveOutQueriesFragmentsAndUserInformation) {
  const std::pair<const char*, const char*> cases[] = {
      {"corvane://app/?inviteToken=secret", "corvane://app/"},
      {"corvane://app/payment-verification?session_id=cs_1#top", "corvane://app/payment-verification"},
      {"corvane://app#token", "corvane://app"},
      {"https://ada:pw@example.com/a?b=c", "https://example.com/a"},
      {"https://ada@example.com", "https://example.com"},
      {"https://example.com/@people", "https://example.com/@people"},
      {"", ""},
  };
  for (const auto& [uri, logged] : cases) EXPECT_EQ(loggable_address(uri), logged) << uri;
}

}  // namespace
}  // namespace corvane
