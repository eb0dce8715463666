#pragma once

#include <span>

namespace corvane::db {

class Connection;

struct Migration {
  int version;
  const char* name;
  const char* sql;
};

// Every schema change, oldest first. Append a new entry with the next version
// number; never edit one that has shipped.
std::span<const Migration> migrations();

// Applies the migrations newer than the stored schema version, each in its own
// transaction. Returns the resulting version.
int migrate(Connection& conn);

int schemaVersion(Connection& conn);

}  // namespace corvane::db
