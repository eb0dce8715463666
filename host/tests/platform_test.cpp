// The Linux facilities that work without a display.
#include <gtest/gtest.h>

#include "platform/native.h"
#include "test_files.h"

namespace corvane::platform {
namespace {

namespace fs = std::filesystem;

TEST(LinuxPlatform, ExchangesTwoFoldersInOneStep) {
  test::TempDir dir;
  test::spit(dir.path() / "a" / "file", "a");
  test::spit(dir.path() / "b" / "file", "b");
  ASSERT_TRUE(exchange_directories(dir.path() / "a", dir.path() / "b").ok());
  EXPECT_EQ(test::slurp(dir.path() / "a" / "file"), "b");
  EXPECT_EQ(test::slurp(dir.path() / "b" / "file"), "a");
  EXPECT_FALSE(exchange_directories(dir.path() / "missing", dir.path() / "b").ok());
  EXPECT_EQ(test::slurp(dir.path() / "b" / "file"), "a");
}

TEST(LinuxPlatform, ExecutablePathIsThisTest) {
  const auto path = executable_path();
  EXPECT_TRUE(path.is_absolute());
  EXPECT_EQ(path.filename(), "corvane-host-platform-tests");
}

// Whatever this machine has: a working default source, or a clean refusal.
TEST(LinuxPlatform, MicrophoneOpensOrSaysWhyNot) {
  auto capture = microphone()();
  if (!capture) {
    const std::string text = capture.error();
    EXPECT_TRUE(text == "No default input device available" || text == "Unsupported sample format" ||
                text.starts_with("the input device cannot be opened"))
        << text;
    return;
  }
  const auto format = capture.value()->format();
  EXPECT_GT(format.sample_rate, 0u);
  EXPECT_GT(format.channels, 0u);
}

}  // namespace
}  // namespace corvane::platform
