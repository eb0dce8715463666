#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include "app/services.hpp"
#include "store/messages.hpp"

namespace corvane::chat_api {

// Upper bound for a message body (the composer's HTML). Larger ones are a 400.
inline constexpr std::size_t kMaxMessageTextBytes = 40000;
inline constexpr std::size_t kMaxAttachmentsPerMessage = 20;

// Runs inside the posting transaction, before the message is stored; throws
// to refuse it. Checks made here cannot go stale before the insert.
using PostCheck = std::function<void(db::Connection&)>;

// Runs in the same transaction right after the insert, for messages that carry
// more than their text (a poll); returns the wire record to announce.
using PostExtension = std::function<nlohmann::json(db::Connection&, const nlohmann::json& wire)>;

// Stores a message under its channel's next sequence number, then tells the
// channel's sockets and the other readers' unread counts. Takes the database
// lock itself; the caller must not hold it. Returns the wire record.
nlohmann::json postMessage(app::Services& services, const store::NewMessage& message,
                           const PostCheck& check = {}, const PostExtension& extend = {});

}  // namespace corvane::chat_api
