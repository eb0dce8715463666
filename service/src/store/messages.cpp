/*
 * Reads a channel's messages in pages by sequence number and stores new ones. A page query selects
 * `kMessageColumns` rows and hands them to `readPage`, which turns each row into a wire record
 * with `messageFromRow`, puts the page oldest first, records its seq range, fills attachments from
 * `files`, and then calls `decorateMessages` for reactions, threads and polls. `insertMessage`
 * takes the channel's next number from `latestSeq`, writes the row, gives the named files to the
 * message, and returns it by reading it back through `messagesAfter`, so new and paged records
 * have the same shape.
 */
#include "store/messages.hpp"

#include <algorithm>
#include <map>

#include "store/message_extras.hpp"
#include "util/ids.hpp"

namespace corvane::store {

using nlohmann::json;

namespace {

// The column order here is what `messageFromRow` reads by index (0 id through 11 blocks), so a new
// column must go at the end or the indexes there must move with it.
constexpr const char* kMessageColumns =
    "SELECT m.id, m.channel_id, m.seq, m.user_id, m.text, m.created_at, m.edited_at, m.deleted_at, "
    "m.is_bot, m.bot_name, m.bot_avatar_url, m.blocks "
    "FROM messages m ";

json optionalText(const db::Statement& st, int col) {
  return st.isNull(col) ? json(nullptr) : json(st.text(col));
}

// A deleted message (non-null `deleted_at`, column 7) keeps its id, seq and author, but its text
// becomes empty and it gets no `blocks`.
json messageFromRow(const db::Statement& st) {
  bool deleted = !st.isNull(7);
  json wire{
      {"id", st.text(0)},
      {"channel_id", st.text(1)},
      {"message_seq", st.integer(2)},
      {"user_id", optionalText(st, 3)},
      // A deleted message keeps its place in the sequence but not its words.
      {"text", deleted ? std::string() : st.text(4)},
      {"timestamp", st.integer(5)},
      {"created_at", util::isoFromMillis(st.integer(5))},
      {"edited", !st.isNull(6)},
      {"deleted", deleted},
      {"attachments", json::array()},
      {"is_bot", st.integer(8) != 0},
      {"bot_name", optionalText(st, 9)},
      {"bot_avatar_url", optionalText(st, 10)},
  };
  if (!deleted && !st.isNull(11)) {
    // Parsing without exceptions turns broken JSON into a discarded value, which is not an array,
    // so a bad `blocks` value is left out and does not fail the page.
    auto blocks = json::parse(st.text(11), nullptr, false);
    if (blocks.is_array()) wire["blocks"] = std::move(blocks);
  }
  return wire;
}

constexpr const char* kAttachmentColumns =
    "SELECT f.message_id, f.id, f.storage_key, f.url, f.name, f.size, f.content_type, f.bucket, "
    "f.uploaded_by, f.created_at, f.transcoded_url, f.transcoded_content_type, "
    "f.transcode_status, f.transcode_error FROM files f ";

// Column 0 (`message_id`) only decides which message gets the attachment, so it is not part of the
// record.
json attachmentFromRow(const db::Statement& st) {
  return json{
      {"id", st.text(1)},
      {"key", st.text(2)},
      {"url", optionalText(st, 3)},
      {"name", st.text(4)},
      {"size", st.integer(5)},
      {"content_type", st.text(6)},
      {"bucket", optionalText(st, 7)},
      {"uploaded_by", optionalText(st, 8)},
      {"uploaded_at", util::isoFromMillis(st.integer(9))},
      {"transcoded_url", optionalText(st, 10)},
      {"transcoded_content_type", optionalText(st, 11)},
      {"transcode_status", optionalText(st, 12)},
      {"transcode_error", optionalText(st, 13)},
  };
}

// Fills in the attachments of a page, which spans one seq range of one channel.
void attachFiles(db::Connection& conn, const std::string& channelId, MessagePage& page) {
  // Without this return, an empty page would dereference the unset `oldestSeq`/`newestSeq` in the
  // bind below.
  if (page.messages.empty()) return;
  // The pointers point into `page.messages`, which does not grow or shrink while they are in use,
  // so they stay valid.
  std::map<std::string, json*> byId;
  for (auto& m : page.messages) byId[m["id"].get<std::string>()] = &m;
  auto st = conn.prepare(std::string(kAttachmentColumns) +
                         "JOIN messages m ON m.id = f.message_id "
                         "WHERE m.channel_id = ? AND m.seq BETWEEN ? AND ? AND m.deleted_at IS NULL "
                         "ORDER BY f.message_id, f.position");
  // The seq range covers the page exactly because `readPage` set it from the first and last
  // record.
  st.bindAll(channelId, *page.oldestSeq, *page.newestSeq);
  while (st.step()) {
    auto it = byId.find(st.text(0));
    if (it != byId.end()) (*it->second)["attachments"].push_back(attachmentFromRow(st));
  }
}

// Reads up to `limit` + 1 rows so the extra one answers whether more remain.
MessagePage readPage(db::Connection& conn, const std::string& channelId, db::Statement& st,
                     int limit, bool newestFirst) {
  MessagePage page;
  int rows = 0;
  while (st.step()) {
    // With limit 3 the query asks for 4 rows, and when the fourth arrives `rows` is already 3, so
    // it sets `hasMore` and is dropped. With limit 0 the first row only sets `hasMore`.
    if (rows++ == limit) {
      page.hasMore = true;
      break;
    }
    page.messages.push_back(messageFromRow(st));
  }
  // `messagesBefore` reads descending so that LIMIT keeps the newest rows. Reversing puts them
  // oldest first, for example 99, 98, 97 becomes 97, 98, 99, so front() and back() below are the
  // lowest and highest seq.
  if (newestFirst) std::reverse(page.messages.begin(), page.messages.end());
  if (!page.messages.empty()) {
    page.oldestSeq = page.messages.front()["message_seq"].get<std::int64_t>();
    page.newestSeq = page.messages.back()["message_seq"].get<std::int64_t>();
  }
  attachFiles(conn, channelId, page);
  decorateMessages(conn, channelId, page);
  return page;
}

}  // namespace

std::optional<std::int64_t> latestSeq(db::Connection& conn, const std::string& channelId) {
  // MAX over no rows still returns one row holding NULL, so `step` needs no check, and the NULL
  // becomes none.
  auto st = conn.prepare("SELECT MAX(seq) FROM messages WHERE channel_id = ?");
  st.bindAll(channelId);
  st.step();
  return st.optionalInteger(0);
}

MessagePage messagesBefore(db::Connection& conn, const std::string& channelId,
                           std::int64_t beforeSeq, int limit) {
  auto st = conn.prepare(std::string(kMessageColumns) +
                         "WHERE m.channel_id = ? AND m.seq < ? ORDER BY m.seq DESC LIMIT ?");
  // The limit is widened before adding 1, so a limit at the largest `int` does not overflow.
  st.bindAll(channelId, beforeSeq, static_cast<std::int64_t>(limit) + 1);
  return readPage(conn, channelId, st, limit, true);
}

MessagePage messagesAfter(db::Connection& conn, const std::string& channelId,
                          std::int64_t afterSeq, int limit) {
  auto st = conn.prepare(std::string(kMessageColumns) +
                         "WHERE m.channel_id = ? AND m.seq > ? ORDER BY m.seq ASC LIMIT ?");
  st.bindAll(channelId, afterSeq, static_cast<std::int64_t>(limit) + 1);
  return readPage(conn, channelId, st, limit, false);
}

std::optional<std::int64_t> seqOfMessage(db::Connection& conn, const std::string& channelId,
                                         const std::string& messageId) {
  auto st = conn.prepare("SELECT seq FROM messages WHERE channel_id = ? AND id = ?");
  st.bindAll(channelId, messageId);
  // The channel is part of the match, so an id that belongs to another channel gives none.
  if (!st.step()) return std::nullopt;
  return st.integer(0);
}

std::vector<std::string> unattachableFiles(db::Connection& conn, const std::string& orgId,
                                           const std::string& userId,
                                           const std::vector<std::string>& fileIds) {
  std::vector<std::string> refused;
  auto st = conn.prepare(
      "SELECT 1 FROM files WHERE id = ? AND org_id = ? AND uploaded_by = ? AND message_id IS NULL "
      "AND id NOT IN (SELECT file_id FROM task_card_uploads)");
  // The one prepared statement is reset before each id. Each id is checked by itself, so a
  // repeated bad id appears once for each time it was given, in input order.
  for (const auto& id : fileIds) {
    st.reset();
    st.bindAll(id, orgId, userId);
    if (!st.step()) refused.push_back(id);
  }
  return refused;
}

json insertMessage(db::Connection& conn, const NewMessage& message) {
  // The caller's transaction makes read-then-insert atomic; UNIQUE(channel_id,
  // seq) would refuse a duplicate number if it ever were not.
  const std::int64_t seq = latestSeq(conn, message.channelId).value_or(0) + 1;
  const std::string id = util::newId();
  std::optional<std::string> blocks;
  if (message.blocks) blocks = message.blocks->dump();
  conn.prepare(
          "INSERT INTO messages (id, channel_id, seq, user_id, text, created_at, is_bot, bot_name, "
          "bot_avatar_url, blocks) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .bindAll(id, message.channelId, seq, message.userId, message.text, message.createdAt,
               static_cast<std::int64_t>(message.isBot ? 1 : 0), message.botName,
               message.botAvatarUrl, blocks)
      .run();
  int position = 0;
  // Positions count up in `attachmentIds` order. A file that some message already holds is not
  // changed, but it still uses up a position number.
  for (const auto& fileId : message.attachmentIds) {
    conn.prepare("UPDATE files SET message_id = ?, position = ? WHERE id = ? AND message_id IS NULL")
        .bindAll(id, position++, fileId)
        .run();
  }
  // Reading the new message back as a one-message page after `seq - 1` gives it attachments and
  // decorations. `at(0)` throws if the row is not found.
  auto page = messagesAfter(conn, message.channelId, seq - 1, 1);
  return page.messages.at(0);
}

}  // namespace corvane::store
