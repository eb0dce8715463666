/*
 * Reduces stored HTML to the plain text the index holds and exposes it to SQLite as
 * corvane_search_text, which the index triggers call on every write. registerIndexFunctions also
 * registers corvane_relevance, so a single call readies a connection, and it must run before any
 * write to an indexed table, because a trigger calling an unregistered function fails.
 */
#include "search/index_text.hpp"

#include <sqlite3.h>

#include "chat_api/activity.hpp"
#include "db/database.hpp"
#include "search/relevance.hpp"

namespace corvane::search {

namespace {

void searchTextFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  // A NULL argument yields empty text, so the NOT NULL body column still receives a value.
  if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_text(context, "", 0, SQLITE_STATIC);
    return;
  }
  const auto* bytes = sqlite3_value_text(argv[0]);
  const auto size = static_cast<std::size_t>(sqlite3_value_bytes(argv[0]));
  try {
    auto text = indexText(std::string_view(reinterpret_cast<const char*>(bytes), size));
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since text is destroyed when this function
    // returns.
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  } catch (const std::exception&) {
    // Any exception is reported as out-of-memory, which fails the statement and, with it, the
    // write that fired the trigger.
    sqlite3_result_error_nomem(context);
  }
}

}  // namespace

std::string indexText(std::string_view html) {
  auto text = chat_api::plainText(html);
  for (auto& c : text) {
    // Example: "a\nb" is stored as "a b".
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return text;
}

void registerIndexFunctions(sqlite3* db) {
  // Innocuous: a pure function of its argument, safe to run from triggers.
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  if (sqlite3_create_function_v2(db, "corvane_search_text", 1, flags, nullptr, searchTextFunction, nullptr,
                                 nullptr, nullptr) != SQLITE_OK) {
    throw db::DbError(std::string("register search functions: ") + sqlite3_errmsg(db));
  }
  // Registering relevance here means a connection prepared for writes can also rank searches.
  registerRelevanceFunction(db);
}

}  // namespace corvane::search
