#include "core/startup_thread.h"

#include "core/navigation.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

namespace corvane {
namespace {

AppConfig small_config() {
  static const EmbeddedAsset index[] = {{"/index.html", "", 0}};
  return build_app_config(index);
}

TEST(StartupThread, RunsTheBuilderOnAThreadWithAnEightMiBStack) {
  std::size_t stack = 0;
  pthread_t builder_thread{};
  auto outcome = run_on_startup_thread([&] {
    builder_thread = pthread_self();
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    return small_config();
  });
  ASSERT_TRUE(outcome.config);
  EXPECT_FALSE(pthread_equal(builder_thread, pthread_self()));
  EXPECT_GE(stack, kStartupStackBytes);
  EXPECT_EQ(kStartupStackBytes, 8388608u);
}

TEST(StartupThread, AThrowingBuilderIsAPanic) {
  auto outcome = run_on_startup_thread([]() -> AppConfig { throw std::runtime_error("boom"); });
  EXPECT_FALSE(outcome.config);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->kind, StartupFailure::Panicked);
  EXPECT_EQ(outcome.error->message, "boom");
}

TEST(StartupThread, AnImpossibleStackFailsWithTheThreadMessage) {
  auto outcome = run_on_startup_thread([] { return small_config(); }, std::size_t{1} << 62);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->kind, StartupFailure::ThreadCreation);
  EXPECT_TRUE(outcome.error->message.starts_with("unable to create thread with 8MiB stack: ")) << outcome.error->message;
}

TEST(StartupThreadDeathTest, PanicExitsWith101AndOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(build_config_or_exit([]() -> AppConfig { throw std::runtime_error("bad table"); }),
              ::testing::ExitedWithCode(101), "^the generated configuration panicked during creation: bad table\n$");
}

TEST(StartupThreadDeathTest, ConfigurationWithoutIndexDocumentPanics) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(build_config_or_exit([] { return build_app_config({}); }), ::testing::ExitedWithCode(101),
              "panicked during creation");
}

TEST(AppConfig, HoldsTheProductSettings) {
  const auto config = small_config();
  EXPECT_EQ(config.product_name, "Corvane");
  EXPECT_EQ(config.version, "0.1.86");
  EXPECT_EQ(config.identifier, "com.corvane.desktop");
  ASSERT_EQ(config.windows.size(), 1u);
  const auto& w = config.windows.front();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Corvane");
  EXPECT_EQ(w.width, 1100);
  EXPECT_EQ(w.height, 900);
  EXPECT_TRUE(w.resizable && w.decorations && w.closable);
  EXPECT_FALSE(w.centered || w.fullscreen || w.maximized || w.always_on_top);
  EXPECT_EQ(w.user_agent,
            "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 "
            "Safari/605.1.15");
  EXPECT_NE(config.updater.endpoint.find("/api/desktop/update?current_version={{current_version}}&target={{target}}"),
            std::string::npos);
  // The window may show the payment checkout of the service it updates from, nothing else.
  EXPECT_EQ(config.in_window_pages,
            std::vector<std::string>{web_origin(config.updater.endpoint) + "/payments-sandbox/"});
}

}  // namespace
}  // namespace corvane
