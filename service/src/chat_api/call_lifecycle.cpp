/*
 * Runs the call state machine: calls ring, go live, then end or are missed, while participants
 * join, leave or decline. Each public step changes the call in one transaction under the database
 * lock and records in an Effects what must be announced. Only after commit does deliver publish
 * the events to the call's audience, post the notices into the channel and arm the ring timer.
 * Starting or joining a call also makes the caller leave every other active call, in a transaction
 * of its own. The ring timer comes back through expireRinging, which reschedules itself when woken
 * early.
 */
#include "chat_api/call_lifecycle.hpp"

#include <spdlog/spdlog.h>

#include <optional>
#include <vector>

#include "chat_api/messages_access.hpp"
#include "chat_api/messages_call_notices.hpp"
#include "http/message.hpp"
#include "realtime/publish.hpp"
#include "store/calls.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

using http::HttpError;
using nlohmann::json;

namespace {

// One channel notice to post: who it is attributed to, which kind it is, and a duration that only
// the Ended notices carry.
struct Notice {
  std::string actor;
  CallNotice notice;
  std::optional<std::int64_t> durationSeconds;
};

// What one step announces once its transaction has committed.
struct Effects {
  std::string channelId;
  std::vector<json> events;
  std::vector<Notice> notices;
  // Asks deliver to arm the ring timer for callId at ringExpiresAt, given in epoch milliseconds.
  bool scheduleRing = false;
  std::int64_t ringExpiresAt = 0;
  std::string callId;
  // The call's record as returned to the caller. It is filled on every path, including those where
  // nothing changed.
  json call;
};

json callEvent(const char* type, const json& call) {
  return {{"type", type}, {"channelId", call.at("channelId")}, {"call", call}};
}

// Integer division truncates. A call started at 1000 ms and ended at 62999 ms lasts 61 seconds.
std::int64_t durationSeconds(const store::Call& call, std::int64_t endedAt) {
  return (endedAt - call.startedAt) / 1000;
}

// Events go to each reader's own topic, so that a member who never opened
// the channel still hears the ring.
void deliver(app::Services& s, const Effects& effects) {
  // No-op steps, such as a repeated leave, skip the audience query altogether.
  if (effects.events.empty() && effects.notices.empty()) return;
  std::vector<std::string> readers;
  {
    auto conn = s.db.lock();
    // The audience is read under the lock, and the lock is released before any publishing or
    // posting.
    readers = store::callAudience(*conn, effects.channelId);
  }
  for (const auto& event : effects.events) {
    for (const auto& user : readers) realtime::publishToUser(s, user, event);
  }
  for (const auto& n : effects.notices) {
    // A failed notice is logged and skipped. The call change has already committed, and the
    // remaining notices still go out.
    try {
      postCallNotice(s, effects.channelId, n.actor, n.notice, n.durationSeconds);
    } catch (const std::exception& e) {
      spdlog::warn("calls: notice for {} not posted: {}", effects.callId, e.what());
    }
  }
  // When no ring timer is installed, no ring end is scheduled.
  if (effects.scheduleRing && s.scheduleCallRingEnd) s.scheduleCallRingEnd(effects.callId, effects.ringExpiresAt);
}

store::Call requireReadableCall(db::Connection& conn, const CallCaller& caller, const std::string& callId) {
  auto call = store::findCall(conn, callId);
  // A call the caller may not see is as unknown as one that never existed.
  if (!call || store::checkChannelAccess(conn, caller.orgId, caller.userId, call->channelId).verdict !=
                   store::ChannelAccess::Granted) {
    throw HttpError(404, "Call not found");
  }
  return *call;
}

// Ends the call at `now` inside the caller's transaction.
void finish(db::Connection& conn, const store::Call& call, const std::string& status, std::int64_t now) {
  // Everyone is marked left before the status changes, so a record read afterwards shows the ended
  // call with nobody still joined.
  store::markAllLeft(conn, call.id, now);
  store::setCallStatus(conn, call.id, status, now);
}

// The leave step inside a transaction; fills `effects` when anything changed.
void leaveLocked(db::Connection& conn, const store::Call& call, const std::string& userId, std::int64_t now,
                 Effects& effects) {
  effects.channelId = call.channelId;
  effects.callId = call.id;
  auto me = store::participant(conn, call.id, userId);
  // The call is over, or the user is not joined because they never joined, already left or
  // declined. Effects then gets only the record, so deliver returns at once.
  if (!call.active() || !me || me->status != "joined") {
    effects.call = store::callJson(conn, call);
    return;
  }
  store::markLeft(conn, call.id, userId, now);
  // Leaving counts as cancelling only when the creator walks away from a call that is still
  // ringing and that nobody else has answered. A single Cancelled notice then replaces Left and
  // Ended.
  const bool cancelled = call.status == "ringing" && userId == call.createdBy && !store::answeredByOthers(conn, call);
  const char* type = "call-left";
  if (cancelled) {
    finish(conn, call, "ended", now);
    effects.notices.push_back({userId, CallNotice::Cancelled, {}});
    type = "call-ended";
  } else if (store::joinedCount(conn, call.id) == 0) {
    finish(conn, call, "ended", now);
    effects.notices.push_back({userId, CallNotice::Left, {}});
    effects.notices.push_back({userId, CallNotice::Ended, durationSeconds(call, now)});
    type = "call-ended";
  } else {
    effects.notices.push_back({userId, CallNotice::Left, {}});
  }
  // The call is re-read so the record shows the status that finish may have written.
  effects.call = store::callJson(conn, *store::findCall(conn, call.id));
  effects.events.push_back(callEvent(type, effects.call));
}

// Leaves every active call of the user but `exceptCallId`.
void leaveOtherCalls(app::Services& s, const std::string& userId, const std::string& exceptCallId) {
  std::vector<Effects> all;
  {
    auto conn = s.db.lock();
    // All these leaves share one transaction and one timestamp. Each call's effects are delivered
    // separately after commit.
    db::Transaction tx(*conn);
    const auto now = util::nowMillis();
    for (const auto& id : store::activeCallsJoinedBy(*conn, userId)) {
      if (id == exceptCallId) continue;
      Effects effects;
      leaveLocked(*conn, *store::findCall(*conn, id), userId, now, effects);
      all.push_back(std::move(effects));
    }
    tx.commit();
  }
  for (const auto& effects : all) deliver(s, effects);
}

}  // namespace

json startCall(app::Services& s, const CallCaller& caller, const std::string& channelId, const std::string& kind) {
  // The kind is checked before any database work.
  if (kind != "audio" && kind != "video") throw HttpError(400, "kind must be \"audio\" or \"video\"");
  Effects effects;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    requireChannelAccess(*conn, caller.orgId, caller.userId, channelId);
    // The active-call check and the insert run in one transaction under the lock, so a second
    // start in the same channel sees the first call and gets a 409.
    if (store::activeCallIn(*conn, channelId)) throw HttpError(409, kActiveCallConflict);
    const auto now = util::nowMillis();
    // The ring end is fixed at start from the current callRingMs. With 30000 ms, a call started at
    // time t rings until t + 30000, whatever the setting becomes later.
    store::Call call{util::newId(), channelId, caller.userId, kind, "ringing", now, now + s.callRingMs.load(),
                     std::nullopt};
    store::insertCall(*conn, call);
    store::markJoined(*conn, call.id, caller.userId, now);
    effects.channelId = channelId;
    effects.callId = call.id;
    effects.call = store::callJson(*conn, call);
    effects.events.push_back(callEvent("call-started", effects.call));
    effects.notices.push_back(
        {caller.userId, kind == "video" ? CallNotice::StartedVideo : CallNotice::StartedAudio, {}});
    effects.scheduleRing = true;
    effects.ringExpiresAt = call.ringExpiresAt;
    tx.commit();
  }
  // One person, one call: the call they were in goes on without them.
  leaveOtherCalls(s, caller.userId, effects.callId);
  // Other calls have been left by now, before this call's own events and ring timer go out.
  deliver(s, effects);
  return effects.call;
}

json readCall(app::Services& s, const CallCaller& caller, const std::string& callId) {
  auto conn = s.db.lock();
  return store::callJson(*conn, requireReadableCall(*conn, caller, callId));
}

json activeCallOf(app::Services& s, const CallCaller& caller, const std::string& channelId) {
  auto conn = s.db.lock();
  requireChannelAccess(*conn, caller.orgId, caller.userId, channelId);
  auto call = store::activeCallIn(*conn, channelId);
  return call ? store::callJson(*conn, *call) : json(nullptr);
}

json joinCall(app::Services& s, const CallCaller& caller, const std::string& callId) {
  Effects effects;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    auto call = requireReadableCall(*conn, caller, callId);
    if (!call.active()) throw HttpError(409, "This call has already ended");
    effects.channelId = call.channelId;
    effects.callId = call.id;
    auto me = store::participant(*conn, call.id, caller.userId);
    if (me && me->status == "joined") {
      // Returning to a call one is in changes nothing.
      effects.call = store::callJson(*conn, call);
    } else {
      const auto now = util::nowMillis();
      store::markJoined(*conn, call.id, caller.userId, now);
      // A join answers the call only while it rings and only from someone other than the creator.
      // A creator who left a ringing call and rejoins it leaves it ringing.
      const bool answers = call.status == "ringing" && caller.userId != call.createdBy;
      if (answers) store::setCallStatus(*conn, call.id, "live", std::nullopt);
      effects.call = store::callJson(*conn, *store::findCall(*conn, call.id));
      effects.events.push_back(callEvent("call-joined", effects.call));
      if (answers) {
        // The extra event tells clients to stop ringing. Its reason, "answered", tells it apart
        // from the "timeout" sent by expireRinging.
        effects.events.push_back(
            {{"type", "call-ringing-stopped"}, {"channelId", call.channelId}, {"callId", call.id}, {"reason", "answered"}});
      }
      effects.notices.push_back({caller.userId, CallNotice::Joined, {}});
    }
    tx.commit();
  }
  leaveOtherCalls(s, caller.userId, effects.callId);
  deliver(s, effects);
  return effects.call;
}

json declineCall(app::Services& s, const CallCaller& caller, const std::string& callId) {
  Effects effects;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    auto call = requireReadableCall(*conn, caller, callId);
    effects.channelId = call.channelId;
    effects.callId = call.id;
    auto me = store::participant(*conn, call.id, caller.userId);
    // A repeated decline, or declining a call that is over, changes nothing and announces nothing.
    if (!call.active() || (me && me->status == "declined")) {
      effects.call = store::callJson(*conn, call);
    } else {
      const auto now = util::nowMillis();
      // A joined participant who declines is first marked left, then declined.
      if (me && me->status == "joined") store::markLeft(*conn, call.id, caller.userId, now);
      store::markDeclined(*conn, call.id, caller.userId, now);
      effects.notices.push_back({caller.userId, CallNotice::Declined, {}});
      // In a direct conversation the one person who was called said no.
      auto channel = store::findChannel(*conn, call.channelId);
      // Only the other party's decline ends a DM call. In a group channel a decline leaves the
      // call running.
      if (channel && channel->isDm && caller.userId != call.createdBy) {
        finish(*conn, call, "ended", now);
        effects.notices.push_back({caller.userId, CallNotice::Ended, durationSeconds(call, now)});
      }
      effects.call = store::callJson(*conn, *store::findCall(*conn, call.id));
      effects.events.push_back(callEvent("call-declined", effects.call));
    }
    tx.commit();
  }
  deliver(s, effects);
  return effects.call;
}

json leaveCall(app::Services& s, const CallCaller& caller, const std::string& callId) {
  Effects effects;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    auto call = requireReadableCall(*conn, caller, callId);
    leaveLocked(*conn, call, caller.userId, util::nowMillis(), effects);
    tx.commit();
  }
  deliver(s, effects);
  return effects.call;
}

json endCall(app::Services& s, const CallCaller& caller, const std::string& callId) {
  Effects effects;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    auto call = requireReadableCall(*conn, caller, callId);
    // The creator check comes before the active check, so others get a 403 even for a call that is
    // already over.
    if (call.createdBy != caller.userId) throw HttpError(403, "Only the person who started the call can end it");
    effects.channelId = call.channelId;
    effects.callId = call.id;
    if (call.active()) {
      const auto now = util::nowMillis();
      finish(*conn, call, "ended", now);
      effects.notices.push_back({caller.userId, CallNotice::Ended, durationSeconds(call, now)});
      effects.call = store::callJson(*conn, *store::findCall(*conn, call.id));
      effects.events.push_back(callEvent("call-ended", effects.call));
    } else {
      effects.call = store::callJson(*conn, call);
    }
    tx.commit();
  }
  deliver(s, effects);
  return effects.call;
}

void expireRinging(app::Services& s, const std::string& callId) {
  Effects effects;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    auto call = store::findCall(*conn, callId);
    // A call that was answered, ended or already missed stops here, and no new timer is set.
    if (!call || call->status != "ringing") return;
    const auto now = util::nowMillis();
    // The timer fired before the stored ring end, so only a reschedule is recorded.
    if (now < call->ringExpiresAt) {
      effects.scheduleRing = true;
      effects.ringExpiresAt = call->ringExpiresAt;
      effects.callId = call->id;
    } else {
      // A missed call's notice is attributed to its creator, and it carries no duration.
      finish(*conn, *call, "missed", now);
      effects.channelId = call->channelId;
      effects.callId = call->id;
      effects.call = store::callJson(*conn, *store::findCall(*conn, call->id));
      effects.events.push_back(
          {{"type", "call-ringing-stopped"}, {"channelId", call->channelId}, {"callId", call->id}, {"reason", "timeout"}});
      effects.events.push_back(callEvent("call-missed", effects.call));
      effects.notices.push_back({call->createdBy, CallNotice::Missed, {}});
    }
    tx.commit();
  }
  // The missed path always adds two events, so no events means the early-wake path.
  if (effects.events.empty()) {
    // Woken early (a clock step): try again at the ring end.
    if (effects.scheduleRing && s.scheduleCallRingEnd) s.scheduleCallRingEnd(effects.callId, effects.ringExpiresAt);
    return;
  }
  deliver(s, effects);
}

// Every active call of the user is left, each with its own effects delivered.
void leaveCallsOfAbsentUser(app::Services& s, const std::string& userId) { leaveOtherCalls(s, userId, ""); }

}  // namespace corvane::chat_api
