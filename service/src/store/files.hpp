#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "db/database.hpp"

// The workspace's file browser: files of live messages that the reader may see.
namespace corvane::store {

enum class FileType { All, Images, Videos, Audio, Documents };

struct FileQuery {
  std::string orgId;
  std::string userId;
  std::optional<std::string> channelId;
  FileType type = FileType::All;
  std::optional<std::string> nameContains;  // case-insensitive, taken literally
  std::int64_t page = 1;
  std::int64_t limit = 20;
};

struct FilePage {
  nlohmann::json files = nlohmann::json::array();
  std::int64_t total = 0;
};

// Newest first, ties by id.
FilePage listFiles(db::Connection& conn, const FileQuery& query);

}  // namespace corvane::store
