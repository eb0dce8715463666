#include "db/database.hpp"

#include <sqlite3.h>

#include "db/migrations.hpp"
#include "search/index_text.hpp"

namespace corvane::db {

namespace {
// A null handle means SQLite could not even allocate one, so no message can be fetched from it.
[[noreturn]] void throwError(sqlite3* db, std::string_view what) {
  throw DbError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
}  // namespace

// The explicit length lets a string_view that is not null-terminated be prepared.
Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    throwError(db_, "prepare");
  }
}

// A moved-from Statement holds a null stmt_, and finalizing null does nothing in SQLite.
Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
  other.stmt_ = nullptr;
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the view may dangle once bind returns.
Statement& Statement::bind(int index, std::string_view value) {
  if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    throwError(db_, "bind");
  }
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) throwError(db_, "bind");
  return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) throwError(db_, "bind");
  return *this;
}

// Any code other than ROW or DONE throws, including SQLITE_BUSY once the busy timeout has run out.
bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throwError(db_, "step");
}

// Drains every row, so this also works for statements that return rows nobody reads.
void Statement::run() {
  while (step()) {
  }
}

// Clearing the bindings makes a reused statement start with all parameters NULL instead of last
// use's values.
void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// A NULL column reads as an empty string; optionalText tells the two apart. The byte count is read
// after the text, so embedded zero bytes survive.
std::string Statement::text(int column) const {
  const auto* p = sqlite3_column_text(stmt_, column);
  if (!p) return {};
  return std::string(reinterpret_cast<const char*>(p),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::optional<std::string> Statement::optionalText(int column) const {
  if (isNull(column)) return std::nullopt;
  return text(column);
}

// A NULL column reads as 0 here; use optionalInteger when NULL matters.
std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

Statement& Statement::bind(int index, Real value) {
  if (sqlite3_bind_double(stmt_, index, value.value) != SQLITE_OK) throwError(db_, "bind");
  return *this;
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const {
  if (isNull(column)) return std::nullopt;
  return integer(column);
}

// NOMUTEX drops SQLite's own locking on this connection, so calls must be serialized by the mutex
// in Database.
Connection::Connection(const std::filesystem::path& file) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  // sqlite3_open_v2 can hand back a handle even on failure, so it is closed before throwing.
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw DbError("open " + file.string() + ": " + msg);
  }
  // Other processes holding a lock are waited for, up to 5000 ms, before SQLITE_BUSY.
  sqlite3_busy_timeout(db_, 5000);
  // The search index's triggers call these on every write.
  search::registerIndexFunctions(db_);
  // foreign_keys is a per-connection setting, and the schema's ON DELETE CASCADE and SET NULL
  // rules depend on it.
  execScript(
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "PRAGMA foreign_keys=ON;");
}

Connection::~Connection() { sqlite3_close(db_); }

void Connection::execScript(const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw DbError("exec: " + msg);
  }
}

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

// IMMEDIATE takes the write lock at BEGIN, so a transaction cannot fail later when upgrading from
// read to write.
Transaction::Transaction(Connection& conn) : conn_(conn) { conn_.execScript("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_) {
    try {
      conn_.execScript("ROLLBACK");
    } catch (...) {
      // Nothing sensible to do in a destructor; SQLite rolls back on close.
    }
  }
}

// done_ is set only after COMMIT succeeds; if COMMIT throws, the destructor still attempts a
// ROLLBACK.
void Transaction::commit() {
  conn_.execScript("COMMIT");
  done_ = true;
}

// Migration runs in the constructor without the mutex. That is sound only because no other thread
// can reach the connection until construction finishes.
Database::Database(const std::filesystem::path& file)
    : conn_(std::make_unique<Connection>(file)) {
  migrate(*conn_);
}

}  // namespace corvane::db
