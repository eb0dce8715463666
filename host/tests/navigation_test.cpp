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

}  // namespace
}  // namespace corvane
