// GET /files: the files shared in the workspace's conversations that the
// caller can read, a page at a time.
#include <algorithm>

#include "auth/bearer.hpp"
#include "chat_api/messages_access.hpp"
#include "main_api/routes.hpp"
#include "store/files.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// Cap on the raw searchQuery length in bytes. It is checked before whitespace is trimmed, so
// padding counts toward it.
constexpr std::size_t kMaxSearchBytes = 200;

// Parses an optional query value as a whole number in 1..max, or returns fallback when the
// parameter is absent. At most nine digits are accepted, so std::stoll cannot overflow. Leading
// zeros pass, so "007" reads as 7, while "0", "-1", "+3" and " 5" all answer 400.
std::int64_t positiveNumber(const std::optional<std::string>& text, std::int64_t fallback, std::int64_t max,
                            const char* name) {
  if (!text) return fallback;
  const std::string& t = *text;
  if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); })) {
    throw HttpError(400, std::string(name) + " must be a whole number");
  }
  auto value = std::stoll(t);
  if (value < 1 || value > max) {
    throw HttpError(400, std::string(name) + " must be between 1 and " + std::to_string(max));
  }
  return value;
}

// Maps the fileType parameter to a store filter. Matching is exact and case-sensitive, so "Images"
// answers 400.
store::FileType fileType(const std::optional<std::string>& text) {
  if (!text || *text == "all") return store::FileType::All;
  if (*text == "images") return store::FileType::Images;
  if (*text == "videos") return store::FileType::Videos;
  if (*text == "audio") return store::FileType::Audio;
  if (*text == "documents") return store::FileType::Documents;
  throw HttpError(400, "fileType must be all, images, videos, audio or documents");
}

Response listFiles(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto orgId = auth::requireBoundOrg(caller, s);
  store::FileQuery q;
  q.orgId = orgId;
  q.userId = caller.userId;
  q.page = positiveNumber(ctx.query("page"), 1, 1000000, "page");
  q.limit = positiveNumber(ctx.query("limit"), 20, 100, "limit");
  q.type = fileType(ctx.query("fileType"));
  // A search made only of whitespace leaves nameContains unset, which means no name filter at all.
  if (auto search = ctx.query("searchQuery")) {
    if (search->size() > kMaxSearchBytes) throw HttpError(400, "searchQuery is too long");
    auto first = search->find_first_not_of(" \t\r\n");
    if (first != std::string::npos) {
      auto last = search->find_last_not_of(" \t\r\n");
      q.nameContains = search->substr(first, last - first + 1);
    }
  }
  auto conn = s.db.lock();
  // An empty channelId counts as absent, so the listing then spans every channel the store query
  // allows.
  if (auto channelId = ctx.query("channelId"); channelId && !channelId->empty()) {
    // 404 outside the workspace, 403 for a channel the caller cannot read.
    chat_api::requireChannelAccess(*conn, orgId, caller.userId, *channelId);
    q.channelId = *channelId;
  }
  auto page = store::listFiles(*conn, q);
  // Ceiling division with a floor of one page. Total 45 with limit 20 gives (45+19)/20 = 3. Total
  // 0 still reports one page, so hasMore is false. A page past the last one answers whatever the
  // store returns, with hasMore false.
  std::int64_t totalPages = std::max<std::int64_t>(1, (page.total + q.limit - 1) / q.limit);
  return Response::json(200, {{"files", std::move(page.files)},
                              {"pagination",
                               {{"page", q.page},
                                {"limit", q.limit},
                                {"total", page.total},
                                {"totalPages", totalPages},
                                {"hasMore", q.page < totalPages}}}});
}

}  // namespace

void registerFileRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/files", [&s](RequestContext& ctx) { return listFiles(ctx, s); });
}

}  // namespace corvane::main_api
