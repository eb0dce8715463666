// POST /upload: a file for a conversation, a thread or a task card, stored
// before anything claims it. The file lands under a key of our own making; the
// name the client sends is only ever shown, never used as a path.
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "auth/bearer.hpp"
#include "chat_api/messages_access.hpp"
#include "chat_api/task_support.hpp"
#include "http/json_input.hpp"
#include "main_api/routes.hpp"
#include "main_api/uploads.hpp"
#include "store/tasks_details.hpp"
#include "store/uploads.hpp"
#include "util/ids.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace fs = std::filesystem;

namespace {

// After `readTarget`, `type` is one of "channel", "dm", "thread" or "task-card".
struct Target {
  std::string type;
  std::string id;
  bool isCard() const { return type == "task-card"; }
};

// The type is checked before the id, so a body wrong in both gets the type message.
Target readTarget(const json& body) {
  Target t{http::requireString(body, "targetType"), http::requireString(body, "targetId")};
  if (t.type != "channel" && t.type != "dm" && t.type != "thread" && !t.isCard()) {
    throw HttpError(400, "targetType must be channel, dm, thread or task-card");
  }
  if (t.id.empty()) throw HttpError(400, "targetId is required");
  return t;
}

// Conversations (threads name their channel) as for posting: 404 outside the
// workspace, 403 without access. Cards: any card of the caller's workspace.
void requireTarget(db::Connection& conn, const std::string& orgId, const std::string& userId, const Target& t) {
  if (t.isCard()) {
    chat_api::tasks::requireCard(conn, chat_api::tasks::TaskCaller{userId, orgId}, t.id);
  } else {
    chat_api::requireChannelAccess(conn, orgId, userId, t.id);
  }
}

// Tells a missing or null field apart from one of the wrong type. The returned reference points
// into `body`, so the body must outlive its use.
const std::string& requireFileData(const json& body) {
  auto it = body.find("fileData");
  if (it == body.end() || it->is_null()) throw HttpError(400, "fileData is required");
  if (!it->is_string()) throw HttpError(400, "fileData must be a string");
  return it->get_ref<const std::string&>();
}

// Removes the written file unless the upload was recorded.
class PendingFile {
 public:
  explicit PendingFile(fs::path path) : path_(std::move(path)) {}
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // Removes through an error_code, so a file that was never written, or a failed removal, throws
  // nothing from the destructor.
  ~PendingFile() {
    if (kept_) return;
    std::error_code ec;
    fs::remove(path_, ec);
  }
  // Must be called only after the record is committed, or a stored row would point at a deleted
  // file.
  void keep() { kept_ = true; }

 private:
  fs::path path_;
  bool kept_ = false;
};

// Writes to a ".part" sibling, then renames it over the final path, so the storage key only ever
// names a complete file. `create_directories` and `rename` throw on failure.
void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  auto partial = path;
  partial += ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream state is checked after `close`, so errors during the final flush are caught too.
    if (!out) {
      std::error_code ec;
      fs::remove(partial, ec);
      throw std::runtime_error("could not write an uploaded file");
    }
  }
  fs::rename(partial, path);
}

// Order: authenticate and bind the org, validate fields, bound the size from the Base64 length
// before decoding, decode, check the target, write to disk, then check the target again and record
// the file in one transaction.
Response upload(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto orgId = auth::requireBoundOrg(caller, s);
  const auto& body = ctx.jsonBody();
  if (!body.is_object()) throw HttpError(400, "Expected a JSON object");
  auto target = readTarget(body);
  auto name = chat_api::tasks::trimmed(http::requireString(body, "fileName"));
  if (name.empty()) throw HttpError(400, "fileName is required");
  // The name limit counts characters, while the content-type limit below counts bytes.
  if (chat_api::tasks::characterCount(name) > kMaxFileNameChars) {
    throw HttpError(400, "fileName is too long (at most " + std::to_string(kMaxFileNameChars) + " characters)");
  }
  auto contentType = chat_api::tasks::trimmed(http::requireString(body, "contentType"));
  if (contentType.size() > kMaxContentTypeBytes) throw HttpError(400, "contentType is too long");
  if (contentType.empty()) contentType = "application/octet-stream";
  const auto& data = requireFileData(body);
  // A length that is not a multiple of 4 gives no size and skips the 413 check, and `decodeBase64`
  // then rejects it with 400. Example: exactly 25 MiB is 26214400 bytes, or 34952536 Base64
  // characters, below `kUploadBodyLimit`.
  auto size = decodedSize(data);
  if (size && *size > kMaxUploadBytes) throw HttpError(413, kFileTooLargeText);
  auto bytes = decodeBase64(data);
  if (!bytes) throw HttpError(400, "fileData must be Base64");

  {
    // The lock is held only for the access check, not during the disk write.
    auto conn = s.db.lock();
    requireTarget(*conn, orgId, caller.userId, target);
  }

  // `storageKey` is left blank here because it is built from the new id on the next line.
  store::NewFile file{util::newId(), orgId, caller.userId, {}, name, static_cast<std::int64_t>(bytes->size()),
                      contentType, util::nowMillis()};
  // The key is the generated id plus an allow-listed extension, so the client's file name never
  // reaches the path.
  file.storageKey = "uploads/" + file.id + storedExtension(name);
  // Set up before writing, so a throw from the write, the second access check or the insert
  // deletes the file.
  PendingFile pending(s.cdnDir / file.storageKey);
  writeFile(s.cdnDir / file.storageKey, *bytes);
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    // The card or the caller's access may have gone while the file was written.
    requireTarget(*conn, orgId, caller.userId, target);
    store::insertFile(*conn, file);
    if (target.isCard()) store::recordCardUpload(*conn, file.id, target.id);
    tx.commit();
  }
  // Reached only after `commit`, so the file is kept only when its row exists.
  pending.keep();
  // Bucket and transcoding fields are always null for files stored this way.
  return Response::json(201, {{"file",
                               {{"id", file.id},
                                {"key", file.storageKey},
                                {"url", s.publicUrl + "/cdn/" + file.storageKey},
                                {"name", file.name},
                                {"size", file.size},
                                {"contentType", file.contentType},
                                {"bucket", nullptr},
                                {"createdAt", file.createdAt},
                                {"uploadedBy", file.uploadedBy},
                                {"transcodedUrl", nullptr},
                                {"transcodedContentType", nullptr},
                                {"transcodeStatus", nullptr},
                                {"transcodeError", nullptr}}}});
}

}  // namespace

void registerUploadRoutes(http::Router::Scope& scope, app::Services& services) {
  scope.post("/upload", [&services](RequestContext& ctx) { return upload(ctx, services); });
}

}  // namespace corvane::main_api
