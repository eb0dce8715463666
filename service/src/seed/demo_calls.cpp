/*
 * Inserts two fixed audio calls in the kDemoDmAdaGrace conversation, an answered one two days
 * before today and a missed one a day before, with the participant rows of each. INSERT OR IGNORE
 * leaves rows that already exist untouched.
 */
#include "seed/demo_calls.hpp"

#include "seed/demo.hpp"

namespace corvane::seed {

using namespace demo_ids;

void seedDemoCalls(db::Connection& conn, std::int64_t now) {
  constexpr std::int64_t kMinute = 60 * 1000;
  constexpr std::int64_t kDay = 24 * 60 * kMinute;
  const std::int64_t today = now - 3 * 60 * kMinute;
  const std::int64_t answered = today - 2 * kDay;
  // Ends 12 minutes 4 seconds after the start, the same length the Ended notice in
  // seed/demo_messages.cpp shows.
  const std::int64_t answeredEnd = answered + 12 * kMinute + 4000;
  const std::int64_t missed = today - kDay;
  const char* kAnswered = "0d000000-0000-4000-a206-000000000001";
  const char* kMissed = "0d000000-0000-4000-a206-000000000002";
  auto call = conn.prepare(
      "INSERT OR IGNORE INTO calls (id, channel_id, created_by, kind, status, started_at, ring_expires_at, ended_at) "
      "VALUES (?, ?, ?, 'audio', ?, ?, ?, ?)");
  call.bindAll(kAnswered, kDemoDmAdaGrace, kAda, "ended", answered, answered + 45000, answeredEnd).run();
  call.reset();
  // The missed call ends when its 45-second ring window expires, and only its caller, kGrace, gets
  // a participant row.
  call.bindAll(kMissed, kDemoDmAdaGrace, kGrace, "missed", missed, missed + 45000, missed + 45000).run();
  auto person = conn.prepare(
      "INSERT OR IGNORE INTO call_participants (call_id, user_id, status, joined_at, left_at) "
      "VALUES (?, ?, 'left', ?, ?)");
  person.bindAll(kAnswered, kAda, answered, answeredEnd).run();
  person.reset();
  // kGrace joins 6 seconds after kAda starts the call, and both leave at answeredEnd.
  person.bindAll(kAnswered, kGrace, answered + 6000, answeredEnd).run();
  person.reset();
  person.bindAll(kMissed, kGrace, missed, missed + 45000).run();
}

}  // namespace corvane::seed
