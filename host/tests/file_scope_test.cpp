#include <gtest/gtest.h>

#include "core/recorder/file_scope.h"
#include "test_files.h"

namespace corvane::recorder {
namespace {

namespace fs = std::filesystem;

TEST(FileScope, ServesOnlyPlainFilesInsideTheFolder) {
  test::TempDir dir;
  const auto folder = dir.path() / "mic-recorder";
  test::spit(folder / "20250301091502.wav", "RIFF");
  test::spit(folder / "sub" / "inner.wav", "RIFF");
  test::spit(dir.path() / "secret.txt", "secret");
  fs::create_symlink(dir.path() / "secret.txt", folder / "link-out.wav");
  fs::create_symlink(folder / "20250301091502.wav", folder / "link-in.wav");
  fs::create_directory_symlink(dir.path(), folder / "up");

  const auto good = resolve_served_file(folder, (folder / "20250301091502.wav").string());
  ASSERT_TRUE(good.ok()) << good.error();
  EXPECT_EQ(good.value(), folder / "20250301091502.wav");
  EXPECT_TRUE(resolve_served_file(folder, (folder / "sub/inner.wav").string()).ok());

  const std::string refused[] = {
      (dir.path() / "secret.txt").string(),                  // outside
      (folder / ".." / "secret.txt").string(),               // traversal
      (folder / "sub" / ".." / "20250301091502.wav").string(),  // traversal that lands inside
      (folder / "." / "20250301091502.wav").string(),
      (folder / "link-out.wav").string(),                    // link leading out
      (folder / "link-in.wav").string(),                     // any link
      (folder / "up" / "secret.txt").string(),               // through a linked folder
      (folder / "missing.wav").string(),
      folder.string(),                                       // the folder itself
      (folder / "sub").string(),                             // a folder
      "mic-recorder/20250301091502.wav",                     // relative
      "",
      "/etc/passwd",
      std::string((folder / "20250301091502.wav").string()) + std::string("\0x", 2),
  };
  for (const auto& path : refused) EXPECT_FALSE(resolve_served_file(folder, path).ok()) << path;
  EXPECT_FALSE(resolve_served_file(dir.path() / "missing-folder", (folder / "20250301091502.wav").string()).ok());
}

}  // namespace
}  // namespace corvane::recorder
