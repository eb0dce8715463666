/*
 * Stores an uploaded file's row. `url` is written as a literal NULL, and every other column is
 * bound from `NewFile` in the order listed.
 */
#include "store/uploads.hpp"

namespace corvane::store {

void insertFile(db::Connection& conn, const NewFile& file) {
  conn.prepare(
          "INSERT INTO files (id, org_id, uploaded_by, storage_key, url, name, size, content_type, created_at) "
          "VALUES (?, ?, ?, ?, NULL, ?, ?, ?, ?)")
      .bindAll(file.id, file.orgId, file.uploadedBy, file.storageKey, file.name, file.size, file.contentType,
               file.createdAt)
      .run();
}

}  // namespace corvane::store
