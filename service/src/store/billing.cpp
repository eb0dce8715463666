/*
 * Stores checkout sessions, delivered webhook event ids and customer-portal links, with each
 * function running prepared statements on the caller's connection. Checkout reads share one column
 * list and one row mapper, so the SELECT order and the field order of CheckoutSession must stay in
 * step. The ignored insert and the conditional updates report through conn.changes() whether their
 * row was really written. That is how callers tell a first delivery or a first transition from a
 * repeat.
 */
#include "store/billing.hpp"

namespace corvane::store {

namespace {

// The position of each column here is the index readSession reads it from, so adding or moving a
// column means changing both together.
constexpr const char* kCheckoutColumns =
    "id, org_id, plan_id, amount, currency, return_url, status, created_at, expires_at, completed_at, "
    "payer_outcome";

CheckoutSession readSession(db::Statement& st) {
  // Indexes 9 and 10 are read as optional because completed_at and payer_outcome stay NULL until
  // the checkout is closed or the payer has answered.
  return CheckoutSession{st.text(0),         st.text(1),        st.text(2),
                         st.integer(3),      st.text(4),        st.text(5),
                         st.text(6),         st.integer(7),     st.integer(8),
                         st.optionalInteger(9), st.optionalText(10)};
}

// Returns the first row only, and nullopt when the query matched nothing.
std::optional<CheckoutSession> first(db::Statement st) {
  if (!st.step()) return std::nullopt;
  return readSession(st);
}

}  // namespace

void insertCheckoutSession(db::Connection& conn, const CheckoutSession& s) {
  conn.prepare(
          "INSERT INTO checkout_sessions (id, org_id, plan_id, amount, currency, return_url, status, created_at, "
          "expires_at, completed_at, payer_outcome) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .bindAll(s.id, s.orgId, s.planId, s.amount, s.currency, s.returnUrl, s.status, s.createdAt, s.expiresAt,
               s.completedAt, s.payerOutcome)
      .run();
}

std::optional<CheckoutSession> findCheckoutSession(db::Connection& conn, const std::string& id) {
  auto st = conn.prepare(std::string("SELECT ") + kCheckoutColumns + " FROM checkout_sessions WHERE id = ?");
  st.bindAll(id);
  return first(std::move(st));
}

std::optional<CheckoutSession> latestCheckout(db::Connection& conn, const std::string& orgId) {
  // The rowid tie-break makes the same row win when two sessions share a created_at value.
  auto st = conn.prepare(std::string("SELECT ") + kCheckoutColumns +
                         " FROM checkout_sessions WHERE org_id = ? ORDER BY created_at DESC, rowid DESC LIMIT 1");
  st.bindAll(orgId);
  return first(std::move(st));
}

std::vector<CheckoutSession> recentCheckouts(db::Connection& conn, const std::string& orgId, int limit) {
  // Open sessions are left out, so only checkouts that were closed appear; the limit is bound as a
  // parameter like the org id.
  auto st = conn.prepare(std::string("SELECT ") + kCheckoutColumns +
                         " FROM checkout_sessions WHERE org_id = ? AND status <> 'open' "
                         "ORDER BY created_at DESC, rowid DESC LIMIT ?");
  st.bindAll(orgId, limit);
  std::vector<CheckoutSession> out;
  while (st.step()) out.push_back(readSession(st));
  return out;
}

// OR IGNORE skips the row when an existing one conflicts with it, leaving changes() at 0; the same
// event id delivered twice gives true and then false.
bool recordWebhookEvent(db::Connection& conn, const std::string& id, const std::string& type, std::int64_t now) {
  conn.prepare("INSERT OR IGNORE INTO payment_webhook_events (id, type, received_at) VALUES (?, ?, ?)")
      .bindAll(id, type, now)
      .run();
  return conn.changes() == 1;
}

// The status = 'open' guard lets the move happen at most once: a second close, or a close after
// another status was set, matches no row and returns false.
bool closeCheckout(db::Connection& conn, const std::string& id, const std::string& status, std::int64_t now) {
  conn.prepare("UPDATE checkout_sessions SET status = ?, completed_at = ? WHERE id = ? AND status = 'open'")
      .bindAll(status, now, id)
      .run();
  return conn.changes() == 1;
}

void setOrganizationPlan(db::Connection& conn, const std::string& orgId, const std::string& planId) {
  conn.prepare("UPDATE organizations SET plan = ? WHERE id = ?").bindAll(planId, orgId).run();
}

// The payer's answer is taken only while none is stored, the session is open and expires_at is
// strictly greater than now; with expires_at 1000, a call at now 1000 is refused and returns
// false.
bool recordPayerOutcome(db::Connection& conn, const std::string& id, const std::string& outcome, std::int64_t now) {
  conn.prepare(
          "UPDATE checkout_sessions SET payer_outcome = ? "
          "WHERE id = ? AND payer_outcome IS NULL AND status = 'open' AND expires_at > ?")
      .bindAll(outcome, id, now)
      .run();
  return conn.changes() == 1;
}

void insertPortalSession(db::Connection& conn, const std::string& id, const std::string& orgId,
                         std::int64_t expiresAt) {
  conn.prepare("INSERT INTO payment_portal_sessions (id, org_id, expires_at) VALUES (?, ?, ?)")
      .bindAll(id, orgId, expiresAt)
      .run();
}

// The expiry test is strict, so a link whose expires_at equals now is already treated as gone and
// yields nullopt.
std::optional<std::string> portalSessionOrg(db::Connection& conn, const std::string& id, std::int64_t now) {
  auto st = conn.prepare("SELECT org_id FROM payment_portal_sessions WHERE id = ? AND expires_at > ?");
  st.bindAll(id, now);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

}  // namespace corvane::store
