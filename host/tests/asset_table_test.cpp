// The generated table must hold every file of the interface build, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/asset_server.h"
#include "core/asset_table.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

TEST(EmbeddedAssets, MatchTheInterfaceBuild) {
  const fs::path dist = CORVANE_WEB_DIST;
  const auto table = embedded_assets();
  ASSERT_FALSE(table.empty());
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.key < b.key; }));

  std::size_t files = 0;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (item.is_regular_file()) ++files;
  }
  EXPECT_EQ(table.size(), files);

  for (const auto& asset : table) {
    ASSERT_TRUE(asset.key.starts_with("/"));
    std::ifstream in(dist / std::string(asset.key.substr(1)), std::ios::binary);
    ASSERT_TRUE(in) << asset.key;
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto body = brotli_decompress(asset.brotli, asset.size);
    ASSERT_TRUE(body.ok()) << asset.key;
    EXPECT_EQ(body.value(), expected) << asset.key;
  }
  EXPECT_TRUE(std::any_of(table.begin(), table.end(), [](const auto& a) { return a.key == "/index.html"; }));
}

}  // namespace
}  // namespace corvane
