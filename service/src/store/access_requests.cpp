/*
 * Stores workspace access requests: one pending row per organization and requester email. A repeat
 * refreshes that row, and notified_at throttles how often managers are told. Listing and lookup
 * are limited to one organization, and a review moves a request out of pending only once.
 */
#include "store/access_requests.hpp"

#include "util/ids.hpp"

namespace corvane::store {

namespace {
// readRequest reads these by position; recordAccessRequest appends notified_at as column 6.
constexpr const char* kRequestColumns = "id, org_id, requester_email, status, created_at, updated_at";

AccessRequest readRequest(const db::Statement& st) {
  return AccessRequest{st.text(0), st.text(1), st.text(2), st.text(3), st.integer(4), st.integer(5)};
}
}  // namespace

RecordedAccessRequest recordAccessRequest(db::Connection& conn, const std::string& orgId, const std::string& email,
                                          std::int64_t now, std::int64_t notifyIntervalMillis) {
  auto find = conn.prepare(std::string("SELECT ") + kRequestColumns +
                           ", notified_at FROM workspace_access_requests "
                           "WHERE org_id = ? AND requester_email = ? AND status = 'pending'");
  find.bindAll(orgId, email);
  if (find.step()) {
    auto request = readRequest(find);
    auto notifiedAt = find.optionalInteger(6);
    // E.g. interval 3600000 and last notice at 1000: at now 3601000 the gap equals the interval,
    // so the managers are notified and notified_at moves to now; at 3600999 they are not, and it
    // stays.
    bool notify = !notifiedAt || now - *notifiedAt >= notifyIntervalMillis;
    conn.prepare(
            "UPDATE workspace_access_requests SET updated_at = ?, notified_at = CASE WHEN ? THEN ? ELSE notified_at "
            "END WHERE id = ?")
        .bindAll(now, notify, now, request.id)
        .run();
    // The returned copy matches the updated row; createdAt keeps the first request's time.
    request.updatedAt = now;
    return RecordedAccessRequest{std::move(request), notify};
  }
  // A new request always notifies, so notified_at starts at now and the interval counts from it.
  AccessRequest request{util::newId(), orgId, email, "pending", now, now};
  conn.prepare(
          "INSERT INTO workspace_access_requests (id, org_id, requester_email, status, created_at, updated_at, "
          "notified_at) VALUES (?, ?, ?, 'pending', ?, ?, ?)")
      .bindAll(request.id, orgId, email, now, now, now)
      .run();
  return RecordedAccessRequest{std::move(request), true};
}

std::vector<AccessRequest> pendingAccessRequests(db::Connection& conn, const std::string& orgId) {
  auto st = conn.prepare(std::string("SELECT ") + kRequestColumns +
                         " FROM workspace_access_requests WHERE org_id = ? AND status = 'pending' "
                         "ORDER BY updated_at DESC, id");
  st.bindAll(orgId);
  std::vector<AccessRequest> out;
  while (st.step()) out.push_back(readRequest(st));
  return out;
}

std::optional<AccessRequest> findAccessRequest(db::Connection& conn, const std::string& orgId,
                                               const std::string& id) {
  auto st = conn.prepare(std::string("SELECT ") + kRequestColumns +
                         " FROM workspace_access_requests WHERE id = ? AND org_id = ?");
  st.bindAll(id, orgId);
  if (!st.step()) return std::nullopt;
  return readRequest(st);
}

bool reviewAccessRequest(db::Connection& conn, const std::string& id, const std::string& status,
                         const std::string& reviewerId, std::int64_t now) {
  conn.prepare(
          "UPDATE workspace_access_requests SET status = ?, reviewed_by = ?, reviewed_at = ? "
          "WHERE id = ? AND status = 'pending'")
      .bindAll(status, reviewerId, now, id)
      .run();
  // The status = 'pending' condition makes a second review match no row, so this reports false;
  // `status` itself is not checked here.
  return conn.changes() > 0;
}

}  // namespace corvane::store
