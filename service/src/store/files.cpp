/*
 * Lists one page of files attached to non-deleted messages in channels the user may read, within
 * one organization. Optional filters cover the channel, a content-type family and a literal name
 * substring, and files linked to task cards are left out. A single FROM/WHERE string feeds both
 * the COUNT that fills total and the paged SELECT. Both statements therefore apply the same
 * filters and the same bindings ?1 to ?4.
 */
#include "store/files.hpp"

#include "store/channel_access.hpp"
#include "util/ids.hpp"

namespace corvane::store {

using nlohmann::json;

namespace {

// Fixed fragments only; every outside value is a bound parameter.
const char* typeCondition(FileType type) {
  // Filters by the content_type prefix. Documents means anything outside the image, video and
  // audio families, and All adds no condition.
  switch (type) {
    case FileType::Images: return " AND f.content_type LIKE 'image/%'";
    case FileType::Videos: return " AND f.content_type LIKE 'video/%'";
    case FileType::Audio: return " AND f.content_type LIKE 'audio/%'";
    case FileType::Documents:
      return " AND f.content_type NOT LIKE 'image/%' AND f.content_type NOT LIKE 'video/%'"
             " AND f.content_type NOT LIKE 'audio/%'";
    case FileType::All: break;
  }
  return "";
}

// LIKE treats "%" and "_" as wildcards; a search for "100%" means the text.
std::string likePattern(const std::string& text) {
  // Escapes the wildcards with a backslash, matching ESCAPE '\\' in the query, then wraps the text
  // in "%" for a substring match. For example, "100%" becomes "%100\%%".
  std::string out = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out + "%";
}

}  // namespace

FilePage listFiles(db::Connection& conn, const FileQuery& q) {
  std::string from =
      " FROM files f JOIN messages m ON m.id = f.message_id AND m.deleted_at IS NULL "
      "JOIN channels c ON c.id = m.channel_id LEFT JOIN users u ON u.id = f.uploaded_by "
      "WHERE c.org_id = ?1 AND " + readableChannelSql("c", "?2") +
      " AND (?3 IS NULL OR c.id = ?3) AND (?4 IS NULL OR f.name LIKE ?4 ESCAPE '\\')" + typeCondition(q.type) +
      " AND NOT EXISTS (SELECT 1 FROM task_card_attachments a WHERE a.file_id = f.id)"
      " AND NOT EXISTS (SELECT 1 FROM task_card_uploads u WHERE u.file_id = f.id)";
  // With no name filter, pattern stays empty, so "?4 IS NULL" switches the name condition off.
  std::optional<std::string> pattern;
  if (q.nameContains) pattern = likePattern(*q.nameContains);

  FilePage page;
  // The count binds only ?1 to ?4, because LIMIT and OFFSET appear only in the page query.
  auto count = conn.prepare("SELECT COUNT(*)" + from);
  count.bindAll(q.orgId, q.userId, q.channelId, pattern);
  count.step();
  page.total = count.integer(0);

  auto st = conn.prepare(
      "SELECT f.id, f.storage_key, f.url, f.name, f.size, f.content_type, f.bucket, f.uploaded_by, f.created_at, "
      "f.message_id, c.id, c.name, c.is_public, c.is_dm, u.first_name, u.last_name" + from +
      " ORDER BY f.created_at DESC, f.id DESC LIMIT ?5 OFFSET ?6");
  // Page numbers start at 1. With page 3 and limit 20, the offset is 40. Breaking created_at ties
  // by id keeps page boundaries stable.
  st.bindAll(q.orgId, q.userId, q.channelId, pattern, q.limit, (q.page - 1) * q.limit);
  while (st.step()) {
    // The uploader is LEFT JOINed, so either name part may be null. A null part is treated as
    // empty, and the same join rule as channel DM names applies.
    std::string uploader = st.optionalText(14).value_or("");
    auto last = st.optionalText(15).value_or("");
    if (!last.empty()) uploader += (uploader.empty() ? "" : " ") + last;
    page.files.push_back({
        {"id", st.text(0)},
        {"key", st.text(1)},
        {"url", st.isNull(2) ? json(nullptr) : json(st.text(2))},
        {"name", st.text(3)},
        {"size", st.integer(4)},
        {"content_type", st.text(5)},
        {"bucket", st.isNull(6) ? json(nullptr) : json(st.text(6))},
        {"uploaded_by", st.isNull(7) ? json(nullptr) : json(st.text(7))},
        {"uploaded_at", util::isoFromMillis(st.integer(8))},
        {"message_id", st.text(9)},
        {"channel_id", st.text(10)},
        {"channel_name", st.text(11)},
        {"channel_type", st.integer(13) != 0 ? "dm" : st.integer(12) != 0 ? "public" : "private"},
        {"uploader_name", uploader.empty() ? json(nullptr) : json(uploader)},
        {"uploader_avatar", nullptr},
    });
  }
  return page;
}

}  // namespace corvane::store
