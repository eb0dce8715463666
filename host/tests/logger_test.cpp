#include "core/logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/services.h"
#include "test_log.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("corvane-log-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path file() const { return dir_ / "Corvane.log"; }
  void write_bytes(std::size_t n) {
    fs::create_directories(dir_);
    std::ofstream(file(), std::ios::binary) << std::string(n, 'x');
  }
  std::string read() const {
    std::ifstream in(file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

TEST_F(LogFile, ExactlyTheLimitStaysAndIsAppendedTo) {
  write_bytes(40000);
  {
    auto sink = FileSink::open(file(), 40000);
    ASSERT_TRUE(sink.ok()) << sink.error();
    sink.value()->write({LogLevel::Info, std::chrono::system_clock::now(), "t", "appended"});
  }
  const auto text = read();
  EXPECT_EQ(text.substr(0, 40000), std::string(40000, 'x'));
  EXPECT_NE(text.find("appended"), std::string::npos);
}

TEST_F(LogFile, OneByteOverTheLimitIsReplaced) {
  write_bytes(40001);
  {
    auto sink = FileSink::open(file(), 40000);
    ASSERT_TRUE(sink.ok()) << sink.error();
  }
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_EQ(fs::file_size(file()), 0u);
}

TEST_F(LogFile, CreatesMissingFolders) {
  auto sink = FileSink::open(dir_ / "a" / "b" / "Corvane.log", 40000);
  ASSERT_TRUE(sink.ok()) << sink.error();
  EXPECT_TRUE(fs::exists(dir_ / "a" / "b" / "Corvane.log"));
}

TEST_F(LogFile, LoggingServiceWritesDebugAndAboveToFileAndWebView) {
  Logger log;
  std::vector<LogRecord> forwarded;
  LoggingService service({dir_, "Corvane.log", 40000, [&](const LogRecord& r) { forwarded.push_back(r); }});
  ASSERT_TRUE(service.init(log).ok());
  log.log(LogLevel::Trace, "t", "dropped trace");
  log.debug("t", "kept debug");
  log.error("t", "kept error");
  const auto text = read();
  EXPECT_EQ(text.find("dropped trace"), std::string::npos);
  EXPECT_NE(text.find("DEBUG [t] kept debug"), std::string::npos);
  EXPECT_NE(text.find("ERROR [t] kept error"), std::string::npos);
  ASSERT_EQ(forwarded.size(), 2u);
  EXPECT_EQ(forwarded[0].message, "kept debug");
}

TEST(LogFormat, TimestampIsUtc) {
  // 2024-02-29T23:59:58.250Z
  const auto time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1709251198250));
  const auto line = format_record({LogLevel::Warn, time, "corvane", "hello"});
  EXPECT_EQ(line, "2024-02-29T23:59:58.250Z WARN  [corvane] hello");
}

}  // namespace
}  // namespace corvane
