// Installing over a folder the user cannot write: the real executable as the
// administrator's step, started through a stand-in pkexec that records how
// it was called and then runs it (or refuses).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/updater/install.h"
#include "platform/native.h"
#include "test_files.h"

namespace corvane::platform {
namespace {

namespace fs = std::filesystem;
using test::slurp;
using test::spit;

// The script writes its arguments one per line to "called" beside itself. If an "answer" file
// exists, it exits with that file's content; otherwise it runs the arguments as the real step.
constexpr const char* kFakePkexec = R"sh(#!/bin/sh
here=$(dirname "$0")
printf '%s\n' "$@" > "$here/called"
if [ -f "$here/answer" ]; then exit "$(cat "$here/answer")"; fi
exec "$@"
)sh";

class AdminInstall : public ::testing::Test {
 protected:
  // PATH is saved so TearDown can restore it or unset it as before.
  void SetUp() override {
    const char* path = std::getenv("PATH");
    saved_path = path != nullptr ? std::optional<std::string>(path) : std::nullopt;
    // <prefix>/lib/corvane with the real executable as the installed application.
    app = dir.path() / "prefix/lib/corvane";
    fs::create_directories(app);
    helper = app / "corvane";
    std::error_code ec;
    // The hard link falls back to a copy when linking fails.
    fs::create_hard_link(CORVANE_EXE, helper, ec);
    if (ec) fs::copy_file(CORVANE_EXE, helper);
    // Both folders carry the release marker. The staged executable is a script whose content the
    // success test checks after the swap.
    spit(app / updater::kAppMarker, "");
    spit(app / "old.txt", "0.1.86");

    staged = dir.path() / "staged";
    spit(staged / "corvane", "#!/bin/sh\necho 0.1.87\n");
    fs::permissions(staged / "corvane", fs::perms::owner_all);
    spit(staged / updater::kAppMarker, "");
    spit(staged / "new.txt", "0.1.87");

    bin = dir.path() / "bin";
    // The fake pkexec's folder is put first in PATH so it is found before any system one.
    spit(bin / "pkexec", kFakePkexec);
    fs::permissions(bin / "pkexec", fs::perms::owner_all);
    ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
  }
  void TearDown() override {
    if (saved_path) {
      ::setenv("PATH", saved_path->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }
  // Checks that the installed content is unchanged. It also checks that the parent folder holds
  // only the app folder, so no staged or previous copy was left beside it.
  void expect_untouched() {
    EXPECT_EQ(slurp(app / "old.txt"), "0.1.86");
    EXPECT_FALSE(fs::exists(app / "new.txt"));
    std::size_t siblings = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(app.parent_path())) ++siblings;
    EXPECT_EQ(siblings, 1u);
  }

  test::TempDir dir;
  std::optional<std::string> saved_path;
  fs::path app, helper, staged, bin;
};

TEST_F(AdminInstall, RunsTheApplicationsOwnStepThroughPkexecWithFixedArguments) {
  const auto result = install_with_admin_rights(helper, staged, app);
  ASSERT_TRUE(result.ok()) << result.error();
  // "called" shows the exact argument list: the helper, the install flag and the staged folder.
  EXPECT_EQ(slurp(bin / "called"), helper.string() + "\n--install-update\n" + staged.string() + "\n");
  EXPECT_EQ(slurp(app / "new.txt"), "0.1.87");
  EXPECT_EQ(slurp(app / "corvane"), "#!/bin/sh\necho 0.1.87\n");
  EXPECT_FALSE(fs::exists(app / "old.txt"));
  std::size_t siblings = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(app.parent_path())) ++siblings;
  EXPECT_EQ(siblings, 1u);  // the previous version is gone
}

TEST_F(AdminInstall, RefusedOrUnaskableRightsAndAFailedStepChangeNothing) {
  // The fake exits with 126, which must be reported as refused; the next check uses 127, which
  // must be reported as unaskable.
  spit(bin / "answer", "126");
  auto result = install_with_admin_rights(helper, staged, app);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "administrator rights were refused: the update was not installed");
  expect_untouched();

  spit(bin / "answer", "127");
  result = install_with_admin_rights(helper, staged, app);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "administrator rights could not be asked for: the update was not installed");
  expect_untouched();

  // The step itself refuses a folder that is not a release, and says why.
  fs::remove(bin / "answer");
  // Without "answer", the fake pkexec runs the real helper, which must reject a staged folder
  // without the marker.
  fs::remove(staged / updater::kAppMarker);
  result = install_with_admin_rights(helper, staged, app);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("not a Corvane release"), std::string::npos) << result.error();
  expect_untouched();
}

TEST_F(AdminInstall, WithoutPkexecOrFromAnotherFolderNothingIsStarted) {
  ::setenv("PATH", (dir.path() / "empty").c_str(), 1);
  auto result = install_with_admin_rights(helper, staged, app);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("pkexec is not available"), std::string::npos) << result.error();
  expect_untouched();

  ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
  // Three refused inputs: a helper outside the installed folder, a staged path containing "..",
  // and a relative staged path. The missing "called" file proves pkexec was never started for any
  // of them.
  for (const auto& [h, s] : {std::pair{fs::path(CORVANE_EXE), staged}, std::pair{helper, staged / ".." / "staged"},
                             std::pair{helper, fs::path("staged")}}) {
    result = install_with_admin_rights(h, s, app);
    ASSERT_FALSE(result.ok()) << h << " " << s;
    expect_untouched();
  }
  EXPECT_FALSE(fs::exists(bin / "called"));
}

}  // namespace
}  // namespace corvane::platform
