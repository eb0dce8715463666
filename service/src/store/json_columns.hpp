#pragma once

#include <nlohmann/json.hpp>

#include "db/database.hpp"

namespace corvane::store {

// A column as a wire value: null stays null.
inline nlohmann::json textOrNull(const db::Statement& st, int col) {
  return st.isNull(col) ? nlohmann::json(nullptr) : nlohmann::json(st.text(col));
}

inline nlohmann::json integerOrNull(const db::Statement& st, int col) {
  return st.isNull(col) ? nlohmann::json(nullptr) : nlohmann::json(st.integer(col));
}

}  // namespace corvane::store
