// One reading of versions for the host's updater and the release service.
#include "version/version.h"

#include <gtest/gtest.h>

namespace corvane::version {
namespace {

TEST(Version, SemanticOrderIgnoringLeadingV) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Each row holds two texts and the expected order of a against b; the loop also checks that the
  // swapped pair gives the negated order.
  const Case cases[] = {
      {"0.1.86", "0.1.87", -1}, {"0.1.87", "0.1.86", 1},     {"v0.1.86", "0.1.86", 0},
      {"vv1.0.0", "1.0.0", 0},  {"0.2.0", "0.10.0", -1},     {"1.0.0-beta", "1.0.0", -1},
      {"1.0.0-alpha.2", "1.0.0-alpha.10", -1},               {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-1", "1.0.0-alpha", -1},                        {"1.0.0+build.5", "1.0.0", 0},
      {"1.0.0-rc.2", "1.0.0-rc.10", -1},                     {"999999999.0.0", "1.0.0", 1},
  };
  for (const auto& c : cases) {
    const auto a = parse(c.a);
    const auto b = parse(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(compare(*a, *b), c.order) << c.a << " vs " << c.b;
    EXPECT_EQ(compare(*b, *a), -c.order) << c.b << " vs " << c.a;
  }
  // Both readers used to differ on these: the stricter reading holds everywhere.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", "x1.2.3",
                          "1.2.3-01", "1.2.3+", "1.2.3+a..b", "1.2.3+a_b", "1234567890.0.0", "latest"}) {
    // Each text here must fail parse: too few or too many parts, leading zeros, empty pre-release
    // or build identifiers, a '_' in the build, a ten-digit number and plain words.
    EXPECT_FALSE(parse(bad)) << bad;
  }
}

TEST(Version, IsNewerNeedsTwoVersions) {
  EXPECT_TRUE(is_newer("0.1.87", "0.1.86"));
  EXPECT_FALSE(is_newer("0.1.86", "0.1.86"));
  EXPECT_FALSE(is_newer("0.1.85", "0.1.86"));
  // A text that does not parse makes is_newer false on either side.
  EXPECT_FALSE(is_newer("latest", "0.1.86"));
  EXPECT_FALSE(is_newer("0.1.87", "unknown"));
}

}  // namespace
}  // namespace corvane::version
