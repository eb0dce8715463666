#pragma once

// Shared by the routes that act on existing messages (edits, reactions,
// threads, pins, bookmarks, polls).

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/services.hpp"
#include "auth/bearer.hpp"
#include "http/router.hpp"

namespace corvane::chat_api {

struct OpCaller {
  std::string userId;
  std::string orgId;
};

// Bearer check plus the workspace the token is bound to.
OpCaller opCaller(http::RequestContext& ctx, app::Services& s);

// `text` of an edit or a reply under the posting rules: a string of at most
// kMaxMessageTextBytes that is not blank. Throws HttpError 400 otherwise.
std::string requireMessageText(const nlohmann::json& body);

// A required, non-empty id field (strings; numbers are read as their text).
std::string requireIdField(const nlohmann::json& body, std::string_view key);

}  // namespace corvane::chat_api
