/*
 * Stores channel calls and their participants and turns them into the wire record. Call rows go
 * through one column list and mapper. Participant rows are written by upserts keyed on call and
 * user, so a user's status moves between joined, left and declined within one row while each
 * timestamp keeps its latest value. callAudience applies the shared read rule, so call events
 * reach the users who may read the channel.
 */
#include "store/calls.hpp"

#include "store/channel_access.hpp"

namespace corvane::store {

using nlohmann::json;

namespace {

// Column order is the index order readCall uses.
constexpr const char* kCallColumns =
    "id, channel_id, created_by, kind, status, started_at, ring_expires_at, ended_at";

Call readCall(const db::Statement& st) {
  return Call{st.text(0),    st.text(1),    st.text(2),    st.text(3),
              st.text(4),    st.integer(5), st.integer(6), st.optionalInteger(7)};
}

// A missing timestamp becomes JSON null, so the key is still present in the record.
json optionalNumber(const std::optional<std::int64_t>& value) { return value ? json(*value) : json(nullptr); }

}  // namespace

std::optional<Call> findCall(db::Connection& conn, const std::string& callId) {
  auto st = conn.prepare(std::string("SELECT ") + kCallColumns + " FROM calls WHERE id = ?");
  st.bindAll(callId);
  if (!st.step()) return std::nullopt;
  return readCall(st);
}

std::optional<Call> activeCallIn(db::Connection& conn, const std::string& channelId) {
  // Only ringing or live calls match, and the first row found is returned.
  auto st = conn.prepare(std::string("SELECT ") + kCallColumns +
                         " FROM calls WHERE channel_id = ? AND status IN ('ringing', 'live')");
  st.bindAll(channelId);
  if (!st.step()) return std::nullopt;
  return readCall(st);
}

void insertCall(db::Connection& conn, const Call& call) {
  conn.prepare(
          "INSERT INTO calls (id, channel_id, created_by, kind, status, started_at, ring_expires_at, ended_at) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
      .bindAll(call.id, call.channelId, call.createdBy, call.kind, call.status, call.startedAt,
               call.ringExpiresAt, call.endedAt)
      .run();
}

void setCallStatus(db::Connection& conn, const std::string& callId, const std::string& status,
                   std::optional<std::int64_t> endedAt) {
  // Both status and ended_at are written on every call, so the caller decides the end time each
  // time.
  conn.prepare("UPDATE calls SET status = ?, ended_at = ? WHERE id = ?").bindAll(status, endedAt, callId).run();
}

std::vector<CallParticipant> callParticipants(db::Connection& conn, const std::string& callId) {
  // Ordering by rowid keeps participants in order of first arrival; a later upsert updates the
  // existing row, so a user who rejoins keeps their place.
  auto st = conn.prepare(
      "SELECT user_id, status, joined_at, left_at, declined_at FROM call_participants "
      "WHERE call_id = ? ORDER BY rowid");
  st.bindAll(callId);
  std::vector<CallParticipant> out;
  while (st.step()) {
    out.push_back({st.text(0), st.text(1), st.optionalInteger(2), st.optionalInteger(3), st.optionalInteger(4)});
  }
  return out;
}

std::optional<CallParticipant> participant(db::Connection& conn, const std::string& callId,
                                           const std::string& userId) {
  auto st = conn.prepare(
      "SELECT user_id, status, joined_at, left_at, declined_at FROM call_participants "
      "WHERE call_id = ? AND user_id = ?");
  st.bindAll(callId, userId);
  if (!st.step()) return std::nullopt;
  return CallParticipant{st.text(0), st.text(1), st.optionalInteger(2), st.optionalInteger(3),
                         st.optionalInteger(4)};
}

void markJoined(db::Connection& conn, const std::string& callId, const std::string& userId, std::int64_t at) {
  // A first join inserts the row; a rejoin clears left_at and moves joined_at, so joining at 10,
  // leaving at 20 and rejoining at 30 leaves joined_at 30 and left_at NULL, while declined_at is
  // kept.
  conn.prepare(
          "INSERT INTO call_participants (call_id, user_id, status, joined_at) VALUES (?1, ?2, 'joined', ?3) "
          "ON CONFLICT (call_id, user_id) DO UPDATE SET status = 'joined', joined_at = ?3, left_at = NULL")
      .bindAll(callId, userId, at)
      .run();
}

void markLeft(db::Connection& conn, const std::string& callId, const std::string& userId, std::int64_t at) {
  // Only an existing row is updated, so a user with no participant row stays without one; any
  // prior status, declined included, becomes left.
  conn.prepare("UPDATE call_participants SET status = 'left', left_at = ? WHERE call_id = ? AND user_id = ?")
      .bindAll(at, callId, userId)
      .run();
}

void markDeclined(db::Connection& conn, const std::string& callId, const std::string& userId, std::int64_t at) {
  // joined_at and left_at are kept, so someone who joined and later declined still counts for
  // answeredByOthers.
  conn.prepare(
          "INSERT INTO call_participants (call_id, user_id, status, declined_at) VALUES (?1, ?2, 'declined', ?3) "
          "ON CONFLICT (call_id, user_id) DO UPDATE SET status = 'declined', declined_at = ?3")
      .bindAll(callId, userId, at)
      .run();
}

void markAllLeft(db::Connection& conn, const std::string& callId, std::int64_t at) {
  // Only joined rows change; declined users and those who already left keep their own times.
  conn.prepare("UPDATE call_participants SET status = 'left', left_at = ? WHERE call_id = ? AND status = 'joined'")
      .bindAll(at, callId)
      .run();
}

int joinedCount(db::Connection& conn, const std::string& callId) {
  auto st = conn.prepare("SELECT COUNT(*) FROM call_participants WHERE call_id = ? AND status = 'joined'");
  st.bindAll(callId);
  // COUNT(*) always yields one row, so reading it without checking step gives 0 for a call with no
  // joined participants.
  st.step();
  return static_cast<int>(st.integer(0));
}

bool answeredByOthers(db::Connection& conn, const Call& call) {
  // The test uses joined_at rather than status, so a user who joined and then left still counts;
  // the creator is excluded by user id.
  auto st = conn.prepare(
      "SELECT EXISTS (SELECT 1 FROM call_participants WHERE call_id = ? AND user_id <> ? "
      "AND joined_at IS NOT NULL)");
  st.bindAll(call.id, call.createdBy);
  st.step();
  return st.integer(0) != 0;
}

std::vector<std::string> activeCallsJoinedBy(db::Connection& conn, const std::string& userId) {
  // Oldest call first by started_at.
  auto st = conn.prepare(
      "SELECT c.id FROM calls c JOIN call_participants p ON p.call_id = c.id "
      "WHERE p.user_id = ? AND p.status = 'joined' AND c.status IN ('ringing', 'live') ORDER BY c.started_at");
  st.bindAll(userId);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.text(0));
  return out;
}

std::vector<std::pair<std::string, std::int64_t>> ringingCalls(db::Connection& conn) {
  // Every ringing call is returned with its ring_expires_at.
  auto st = conn.prepare("SELECT id, ring_expires_at FROM calls WHERE status = 'ringing'");
  std::vector<std::pair<std::string, std::int64_t>> out;
  while (st.step()) out.emplace_back(st.text(0), st.integer(1));
  return out;
}

json callJson(db::Connection& conn, const Call& call) {
  json participants = json::array();
  // Runs one more query for the participants of each call serialized.
  for (const auto& p : callParticipants(conn, call.id)) {
    participants.push_back({{"userId", p.userId},
                            {"status", p.status},
                            {"joinedAt", optionalNumber(p.joinedAt)},
                            {"leftAt", optionalNumber(p.leftAt)},
                            {"declinedAt", optionalNumber(p.declinedAt)}});
  }
  return {{"id", call.id},
          {"channelId", call.channelId},
          {"createdBy", call.createdBy},
          {"kind", call.kind},
          {"status", call.status},
          {"startedAt", call.startedAt},
          {"ringExpiresAt", call.ringExpiresAt},
          {"endedAt", optionalNumber(call.endedAt)},
          {"participants", std::move(participants)}};
}

std::vector<std::string> callAudience(db::Connection& conn, const std::string& channelId) {
  // ?1 is the channel, and passing om.user_id as the user makes the rule be tested for each member
  // of the channel's workspace, listing those who pass.
  static const std::string sql =
      "SELECT om.user_id FROM channels c JOIN org_members om ON om.org_id = c.org_id "
      "WHERE c.id = ?1 AND " + readableChannelSql("c", "om.user_id");
  auto st = conn.prepare(sql);
  st.bindAll(channelId);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.text(0));
  return out;
}

}  // namespace corvane::store
