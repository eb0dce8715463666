// Unpacking and installing release archives: all or nothing.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <vector>

#include "core/updater/install.h"
#include "platform/native.h"
#include "test_files.h"

namespace corvane::updater {
namespace {

namespace fs = std::filesystem;
using test::slurp;
using test::spit;

struct Entry {
  std::string name;
  mode_t type = AE_IFREG;
  std::string content;   // file content
  std::string link;      // symlink target
  std::string hardlink;  // hardlink target
  mode_t perm = 0644;
};

Entry file(std::string name, std::string content, mode_t perm = 0644) {
  return Entry{std::move(name), AE_IFREG, std::move(content), "", "", perm};
}
Entry folder(std::string name) { return Entry{std::move(name), AE_IFDIR, "", "", "", 0755}; }
Entry symlink(std::string name, std::string target) {
  return Entry{std::move(name), AE_IFLNK, "", std::move(target), "", 0777};
}
Entry hardlink(std::string name, std::string target) {
  return Entry{std::move(name), AE_IFREG, "", "", std::move(target), 0644};
}
Entry fifo(std::string name) { return Entry{std::move(name), AE_IFIFO, "", "", "", 0644}; }

std::string make_archive(const std::vector<Entry>& entries, bool gzip = true) {
  std::vector<char> buffer(1 << 20);
  size_t used = 0;
  struct archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  if (gzip) archive_write_add_filter_gzip(a);
  archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
  for (const auto& e : entries) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_filetype(entry, e.type);
    archive_entry_set_perm(entry, e.perm);
    if (!e.link.empty()) archive_entry_set_symlink(entry, e.link.c_str());
    if (!e.hardlink.empty()) archive_entry_set_hardlink(entry, e.hardlink.c_str());
    archive_entry_set_size(entry, e.type == AE_IFREG && e.hardlink.empty() ? static_cast<la_int64_t>(e.content.size()) : 0);
    archive_write_header(a, entry);
    if (e.type == AE_IFREG && e.hardlink.empty()) archive_write_data(a, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
  return std::string(buffer.data(), used);
}

// Everything under `root` as path -> content (folders and links marked).
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const auto rel = e.path().lexically_relative(root).string();
    if (e.is_symlink()) {
      out[rel] = "link:" + fs::read_symlink(e.path()).string();
    } else if (e.is_directory()) {
      out[rel] = "dir";
    } else {
      out[rel] = slurp(e.path());
    }
  }
  return out;
}

std::vector<Entry> good_release() {
  return {folder("./"),
          file("./corvane", "new executable", 0755),
          file("./.corvane-app", ""),
          folder("./share/"),
          file("./share/notes.txt", "0.1.87"),
          symlink("./share/current", "notes.txt"),
          hardlink("./corvane-copy", "./corvane")};
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    app = dir.path() / "Corvane";
    spit(app / "corvane", "old executable");
    fs::permissions(app / "corvane", fs::perms::owner_all);
    spit(app / "share/notes.txt", "0.1.86");
    spit(app / kAppMarker, "");
    before = snapshot(app);
  }
  // The installed folder as it was, and no staging folder left beside it.
  void expect_untouched() {
    EXPECT_EQ(snapshot(app), before);
    std::vector<std::string> siblings;
    for (const auto& e : fs::directory_iterator(dir.path())) siblings.push_back(e.path().filename().string());
    EXPECT_EQ(siblings, std::vector<std::string>{"Corvane"});
  }

  test::TempDir dir;
  fs::path app;
  std::map<std::string, std::string> before;
};

TEST_F(Install, ReplacesTheApplicationFolderWithTheArchive) {
  const auto result = install_archive(make_archive(good_release()), app, "corvane", platform::exchange_directories);
  ASSERT_TRUE(result.ok()) << result.error();
  const auto after = snapshot(app);
  EXPECT_EQ(after.at("corvane"), "new executable");
  EXPECT_EQ(after.at("corvane-copy"), "new executable");
  EXPECT_EQ(after.at("share/notes.txt"), "0.1.87");
  EXPECT_EQ(after.at("share/current"), "link:notes.txt");
  EXPECT_EQ(after.size(), 6u);
  EXPECT_NE(fs::status(app / "corvane").permissions() & fs::perms::owner_exec, fs::perms::none);
  std::vector<std::string> siblings;
  for (const auto& e : fs::directory_iterator(dir.path())) siblings.push_back(e.path().filename().string());
  EXPECT_EQ(siblings, std::vector<std::string>{"Corvane"});  // the previous version is gone
}

TEST_F(Install, EveryFailureLeavesTheOldApplicationUntouched) {
  auto with = [](std::vector<Entry> extra) {
    auto entries = good_release();
    entries.insert(entries.end(), extra.begin(), extra.end());
    return make_archive(entries);
  };
  auto without_executable = good_release();
  without_executable.erase(without_executable.begin() + 1);
  without_executable.pop_back();  // the hard link to it
  auto without_marker = good_release();
  without_marker.erase(without_marker.begin() + 2);
  auto not_executable = good_release();
  not_executable[1].perm = 0644;

  const std::vector<std::pair<std::string, std::string>> archives = {
      {"absolute path", with({file("/tmp/corvane-evil", "x")})},
      {"dot-dot", with({file("share/../../evil", "x")})},
      {"dot-dot at the start", with({file("../evil", "x")})},
      {"absolute symlink", with({symlink("escape", "/etc")})},
      {"relative symlink out", with({symlink("share/escape", "../../x")})},
      {"hardlink out", with({hardlink("escape", "../outside")})},
      {"fifo", with({fifo("pipe")})},
      {"write through a link", with({symlink("etc", "share"), file("etc/x", "x")})},
      // Each link looks harmless as text; resolved through the one before, it leaves.
      {"link out through an earlier link", with({symlink("a", "."), symlink("b", "a/..")})},
      {"link out through a later link", with({symlink("c", "d/.."), symlink("d", ".")})},
      {"link out through a link chain", with({symlink("e", "share"), symlink("f", "e/../.."), symlink("g", "f")})},
      {"no executable", make_archive(without_executable)},
      {"no marker", make_archive(without_marker)},
      {"executable not executable", make_archive(not_executable)},
      {"plain tar", make_archive(good_release(), false)},
      {"not an archive", "definitely not gzip"},
      {"truncated", make_archive(good_release()).substr(0, 60)},
      {"empty", ""},
  };
  for (const auto& [name, archive] : archives) {
    const auto result = install_archive(archive, app, "corvane", platform::exchange_directories);
    EXPECT_FALSE(result.ok()) << name;
    expect_untouched();
    EXPECT_FALSE(fs::exists("/tmp/corvane-evil")) << name;
    EXPECT_FALSE(fs::exists(dir.path() / "evil")) << name;
  }
}

TEST_F(Install, LinksThatResolveInsideAreKept) {
  auto entries = good_release();
  entries.push_back(symlink("a", "."));
  entries.push_back(symlink("b", "a/share/../share"));
  const auto result = install_archive(make_archive(entries), app, "corvane", platform::exchange_directories);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(slurp(app / "b/notes.txt"), "0.1.87");
}

// Only a folder marked as the application's own is ever replaced: never a
// build folder or a shared one like /usr/bin with other programs in it.
TEST_F(Install, AFolderThatIsNotAnApplicationFolderIsLeftAlone) {
  const auto shared = dir.path() / "bin";
  spit(shared / "corvane", "old executable");
  spit(shared / "someone-elses-tool", "foreign");
  const auto untouched = snapshot(shared);
  const auto result = install_archive(make_archive(good_release()), shared, "corvane", platform::exchange_directories);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("not in an application folder of its own"), std::string::npos) << result.error();
  EXPECT_EQ(snapshot(shared), untouched);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST_F(Install, AFailedSwapLeavesTheOldApplicationUntouched) {
  const auto result = install_archive(make_archive(good_release()), app, "corvane",
                                      [](const fs::path&, const fs::path&) -> Result<Unit> { return Error{"busy"}; });
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "busy");
  expect_untouched();
}

TEST_F(Install, AMissingOrUnwritableFolderFailsCleanly) {
  EXPECT_FALSE(install_archive(make_archive(good_release()), dir.path() / "missing", "corvane",
                               platform::exchange_directories)
                   .ok());
  if (::geteuid() != 0) {  // root writes anywhere
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto result = install_archive(make_archive(good_release()), app, "corvane", platform::exchange_directories);
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_FALSE(result.ok());
    expect_untouched();
  }
}

// The administrator's step as the helper runs it, for the elevated route below.
Result<Unit> as_administrator(const fs::path& staged, const fs::path& installed) {
  return install_staged_copy(staged, installed, "corvane", platform::exchange_directories);
}

TEST_F(Install, AFolderTheUserCannotWriteIsReplacedThroughTheAdministratorsStep) {
  fs::path handed_over;
  const auto result = install_archive(
      make_archive(good_release()), app, "corvane", platform::exchange_directories,
      [&](const fs::path& staged, const fs::path& installed) {
        handed_over = staged;
        EXPECT_EQ(installed, app);
        // Unpacked and checked, and outside the folder the user cannot write.
        EXPECT_NE(staged.parent_path(), dir.path());
        EXPECT_EQ(slurp(staged / "corvane"), "new executable");
        return as_administrator(staged, installed);
      },
      [](const fs::path&) { return false; });
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(slurp(app / "corvane"), "new executable");
  EXPECT_EQ(fs::read_symlink(app / "share/current"), "notes.txt");
  EXPECT_FALSE(handed_over.empty());
  EXPECT_FALSE(fs::exists(handed_over));
  std::vector<std::string> siblings;
  for (const auto& e : fs::directory_iterator(dir.path())) siblings.push_back(e.path().filename().string());
  EXPECT_EQ(siblings, std::vector<std::string>{"Corvane"});

  // A refused elevation changes nothing and leaves no temporary folder.
  before = snapshot(app);
  const auto refused = install_archive(
      make_archive(good_release()), app, "corvane", platform::exchange_directories,
      [&](const fs::path& staged, const fs::path&) -> Result<Unit> {
        handed_over = staged;
        return Error{"administrator rights were refused"};
      },
      [](const fs::path&) { return false; });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "administrator rights were refused");
  EXPECT_FALSE(fs::exists(handed_over));
  expect_untouched();
}

TEST_F(Install, TheAdministratorsStepChecksItsOwnCopy) {
  const fs::path staged_root = dir.path().parent_path() / (dir.path().filename().string() + "-staged");
  fs::remove_all(staged_root);
  struct Case {
    const char* what;
    std::function<fs::path()> make;  // the staged folder to hand over
    const char* error;
  };
  auto release = [&](const char* name) {
    const fs::path staged = staged_root / name;
    spit(staged / "corvane", "new executable");
    fs::permissions(staged / "corvane", fs::perms::owner_all);
    spit(staged / kAppMarker, "");
    return staged;
  };
  const std::vector<Case> cases = {
      {"no marker",
       [&] {
         auto s = release("no-marker");
         fs::remove(s / kAppMarker);
         return s;
       },
       "not a Corvane release"},
      {"a link out",
       [&] {
         auto s = release("link-out");
         fs::create_directory_symlink("../../..", s / "up");
         return s;
       },
       "points outside"},
      {"a pipe",
       [&] {
         auto s = release("pipe");
         ::mkfifo((s / "pipe").c_str(), 0644);
         return s;
       },
       "could not be copied"},
      {"a relative path", [&] { return fs::path("relative/folder"); }, "plain absolute path"},
      {"an unnormalised path", [&] { return release("dots") / ".." / "dots"; }, "plain absolute path"},
      {"a link as the folder",
       [&] {
         fs::create_directory_symlink(release("real"), staged_root / "alias");
         return staged_root / "alias";
       },
       "is not a folder"},
      {"inside the application", [&] { return app / "share"; }, "overlaps"},
  };
  for (const auto& c : cases) {
    const auto result = as_administrator(c.make(), app);
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_NE(result.error().find(c.error), std::string::npos) << c.what << ": " << result.error();
    expect_untouched();
  }

  // A set-id bit set by the user does not survive into the installed copy.
  const auto staged = release("set-id");
  fs::permissions(staged / "corvane", fs::perms::set_uid | fs::perms::set_gid, fs::perm_options::add);
  ASSERT_TRUE(as_administrator(staged, app).ok());
  EXPECT_EQ(slurp(app / "corvane"), "new executable");
  EXPECT_EQ(fs::status(app / "corvane").permissions() & (fs::perms::set_uid | fs::perms::set_gid), fs::perms::none);
  EXPECT_TRUE(fs::exists(staged / "corvane"));  // the user's folder is the caller's to remove
  fs::remove_all(staged_root);
}

}  // namespace
}  // namespace corvane::updater
