#include "core/permissions.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using nlohmann::json;

struct Case {
  const char* window;
  const char* command;
  json args;
  Verdict verdict;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.window << " " << c.command << " " << c.args.dump(); }

class Permissions : public ::testing::TestWithParam<Case> {};

TEST_P(Permissions, Decides) {
  const auto set = default_permission_set();
  const auto& c = GetParam();
  const auto decision = set.check(c.window, c.command, c.args);
  EXPECT_EQ(decision.verdict, c.verdict) << c.command << " " << decision.reason;
  EXPECT_EQ(decision.reason.empty(), decision.allowed());
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, Permissions,
    ::testing::Values(
        Case{"main", "plugin:updater|check", json::object(), Verdict::Allowed},
        Case{"main", "plugin:updater|download_and_install", json::object(), Verdict::Allowed},
        Case{"main", "plugin:process|restart", json::object(), Verdict::Allowed},
        Case{"main", "plugin:process|exit", json::object(), Verdict::Allowed},
        Case{"main", "plugin:mic-recorder|start_recording", json::object(), Verdict::Allowed},
        Case{"main", "plugin:mic-recorder|stop_recording", json::object(), Verdict::Allowed},
        Case{"main", "plugin:notification|notify", json{{"title", "a"}, {"body", "b"}}, Verdict::Allowed},
        Case{"main", "plugin:notification|request_permission", json::object(), Verdict::Allowed},
        Case{"main", "plugin:opener|reveal_item_in_dir", json::object(), Verdict::Allowed},
        // the interface cannot write into the host's log
        Case{"main", "plugin:log|log", json{{"level", 3}, {"message", "x"}}, Verdict::NotGranted},
        // anything not in the table is refused
        Case{"main", "plugin:fs|read_file", json::object(), Verdict::NotGranted},
        Case{"main", "plugin:process|spawn", json::object(), Verdict::NotGranted},
        Case{"main", "plugin:updater|check ", json::object(), Verdict::NotGranted},
        Case{"other", "plugin:updater|check", json::object(), Verdict::NotGranted},
        // the opener's url scope
        Case{"main", "plugin:opener|open_url", json{{"url", "https://example.com/a"}}, Verdict::Allowed},
        Case{"main", "plugin:opener|open_url", json{{"url", "HTTP://example.com"}}, Verdict::Allowed},
        Case{"main", "plugin:opener|open_url", json{{"url", "mailto:a@b.test"}}, Verdict::Allowed},
        Case{"main", "plugin:opener|open_url", json{{"url", "tel:+15550100"}}, Verdict::Allowed},
        Case{"main", "plugin:opener|open_url", json{{"url", "ftp://example.com/f"}}, Verdict::OutOfScope},
        Case{"main", "plugin:opener|open_url", json{{"url", "file:///etc/passwd"}}, Verdict::OutOfScope},
        Case{"main", "plugin:opener|open_url", json{{"url", "javascript:alert(1)"}}, Verdict::OutOfScope},
        Case{"main", "plugin:opener|open_url", json{{"url", "/relative"}}, Verdict::OutOfScope},
        Case{"main", "plugin:opener|open_url", json{{"url", 42}}, Verdict::OutOfScope},
        Case{"main", "plugin:opener|open_url", json::object(), Verdict::OutOfScope}));

TEST(PermissionTable, IsDataDriven) {
  const PermissionSet set({Capability{"main", {CommandRule{"plugin:demo|go", true, {}},
                                               CommandRule{"plugin:demo|stop", false, {}}}}});
  EXPECT_TRUE(set.check("main", "plugin:demo|go", json::object()).allowed());
  EXPECT_EQ(set.check("main", "plugin:demo|stop", json::object()).verdict, Verdict::NotGranted);
  EXPECT_EQ(set.check("main", "plugin:updater|check", json::object()).verdict, Verdict::NotGranted);
}

TEST(PermissionTable, RefusalNamesTheSchemeButNotTheAddress) {
  const auto decision =
      default_permission_set().check("main", "plugin:opener|open_url", json{{"url", "ftp://h/?token=secret"}});
  EXPECT_NE(decision.reason.find("\"ftp\""), std::string::npos);
  EXPECT_EQ(decision.reason.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace corvane
