// A release build reads nothing from the environment: whoever sets it cannot
// swap the update endpoint or run a script with the bridge. The host here is
// built like a release (without the test hooks) and started with them set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host_process.h"
#include "local_http.h"

namespace {

using corvane::test::Host;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(HostReleaseBuild, IgnoresTheTestHooksInItsEnvironment) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run through scripts/test-all.sh";
  const fs::path root = fs::temp_directory_path() / ("corvane-release-hooks-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  {
    corvane::test::LocalHttp endpoint;
    endpoint.set_fallback({204, ""});
    Host host(root, {"CORVANE_TEST_SCRIPT=return 'the script ran';", "CORVANE_START_PATH=/elsewhere",
                     "CORVANE_UPDATE_ENDPOINT=" + endpoint.url("/update?v={{current_version}}"),
                     "CORVANE_UPDATE_PUBKEY=c3dhcHBlZA=="});
    ASSERT_TRUE(host.spawned());
    const auto loaded = host.wait_for_line("main frame loaded: ");
    // The root route, or where the interface's router sent a signed-out user
    // from it by the time the load finished; never the path from the environment.
    EXPECT_TRUE(loaded == "corvane://app/" || loaded == "corvane://app/login") << host.log();
    // The interface asks for updates 3 s after it starts: give it twice that.
    std::this_thread::sleep_for(7s);
    EXPECT_EQ(host.log().find("test script result"), std::string::npos) << host.log();
    EXPECT_TRUE(endpoint.targets().empty()) << "the endpoint from the environment was asked";
    EXPECT_EQ(host.quit(), 0);
  }
  fs::remove_all(root);
}

}  // namespace
