#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace corvane::db {

// A floating-point parameter, spelled out at the call site so that integer
// arguments never pick the double overload by accident.
struct Real {
  double value;
};

class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One prepared statement. Parameters are bound by position (1-based), so
// outside input never becomes part of the SQL text.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) = delete;

  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
  Statement& bind(int index, std::nullptr_t);
  Statement& bind(int index, Real value);
  template <class T>
  Statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind(index, nullptr);
  }

  // Binds every argument in order, starting at parameter 1.
  template <class... Args>
  Statement& bindAll(const Args&... args) {
    int index = 0;
    (bind(++index, args), ...);
    return *this;
  }

  // Advances to the next row; false when the statement is done.
  bool step();
  // Runs a statement that returns no rows.
  void run();
  void reset();

  bool isNull(int column) const;
  std::string text(int column) const;
  std::optional<std::string> optionalText(int column) const;
  std::int64_t integer(int column) const;
  std::optional<std::int64_t> optionalInteger(int column) const;
  double real(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
 public:
  explicit Connection(const std::filesystem::path& file);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Statement prepare(std::string_view sql) { return Statement(db_, sql); }
  // Runs fixed SQL text (schema migrations, pragmas); never for outside input.
  void execScript(const std::string& sql);
  std::int64_t changes() const;

 private:
  sqlite3* db_ = nullptr;
};

// Rolls back unless committed, so an exception inside a request leaves no
// half-written change behind.
class Transaction {
 public:
  explicit Transaction(Connection& conn);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Connection& conn_;
  bool done_ = false;
};

// Access to the connection while holding its lock.
class Locked {
 public:
  Locked(Connection& conn, std::mutex& mutex) : lock_(mutex), conn_(conn) {}
  Connection& operator*() { return conn_; }
  Connection* operator->() { return &conn_; }

 private:
  std::unique_lock<std::mutex> lock_;
  Connection& conn_;
};

// The service's single SQLite connection (WAL mode), shared by the worker
// threads under a mutex: requests are short, and this keeps SQLite's
// threading rules out of every handler.
class Database {
 public:
  explicit Database(const std::filesystem::path& file);
  Locked lock() { return Locked(*conn_, mutex_); }

 private:
  std::mutex mutex_;
  std::unique_ptr<Connection> conn_;
};

}  // namespace corvane::db
