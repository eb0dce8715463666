#pragma once

// Shared by the routes that act on existing messages (edits, reactions,
// threads, pins, bookmarks, polls).

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/services.hpp"
#include "auth/bearer.hpp"
#include "chat_api/activity.hpp"
#include "chat_api/messages_access.hpp"
#include "db/database.hpp"
#include "http/router.hpp"

namespace corvane::chat_api {

struct OpCaller {
  std::string userId;
  std::string orgId;
};

// Bearer check plus the workspace the token is bound to.
OpCaller opCaller(http::RequestContext& ctx, app::Services& s);

// A caller acting on one channel of their workspace.
struct ChannelOp {
  OpCaller caller;
  std::string channelId;

  // 404 when the channel is not in the caller's workspace, 403 when they may
  // not read it. Run it with the connection held, inside the transaction
  // whose writes depend on the answer, so access cannot change in between.
  ChannelRef requireReader(db::Connection& conn) const;
};

// The caller plus the path's {channelId}.
ChannelOp channelOp(http::RequestContext& ctx, app::Services& s);

// Whether a member has a live socket that says "online" now, for "@here".
OnlineCheck onlineNow(app::Services& s);

// `text` of an edit or a reply under the posting rules: a string of at most
// kMaxMessageTextBytes that is not blank. Throws HttpError 400 otherwise.
std::string requireMessageText(const nlohmann::json& body);

// A required, non-empty id field (strings; numbers are read as their text).
std::string requireIdField(const nlohmann::json& body, std::string_view key);

}  // namespace corvane::chat_api
