#pragma once

// Read state and the read rule live in store/read_state.hpp and
// store/channel_access.hpp. These names remain for code written against the
// realtime side before that move; new code uses the store's.

#include <cstdint>
#include <string>

#include "store/channel_access.hpp"
#include "store/messages.hpp"
#include "store/read_state.hpp"

namespace corvane::realtime {

using store::ChannelInfo;
using store::findChannel;
using store::UnreadEntry;
using store::unreadForReaders;

// The channel's latest sequence number as events carry it: 0 while empty.
inline std::int64_t latestSeq(db::Connection& conn, const std::string& channelId) {
  return store::latestSeq(conn, channelId).value_or(0);
}

}  // namespace corvane::realtime
