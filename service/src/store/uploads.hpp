#pragma once

#include <cstdint>
#include <string>

#include "db/database.hpp"

// Files that members upload before a message, reply or card claims them.
namespace corvane::store {

struct NewFile {
  std::string id;
  std::string orgId;
  std::string uploadedBy;
  std::string storageKey;  // below the cdn folder; made by the service, never from the file's name
  std::string name;
  std::int64_t size = 0;
  std::string contentType;
  std::int64_t createdAt = 0;
};

// Stored with no `url`: such files are served from the cdn under their key.
void insertFile(db::Connection& conn, const NewFile& file);

}  // namespace corvane::store
