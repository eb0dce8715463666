#pragma once

#include <string>

#include "auth/token.hpp"
#include "db/database.hpp"
#include "events/bus.hpp"
#include "realtime/presence_board.hpp"

namespace corvane::app {

// The long-lived objects that handlers work with. Handlers receive a reference
// when their routes are registered.
struct Services {
  Services(const std::filesystem::path& dbFile, std::string tokenSecret)
      : db(dbFile), tokens(std::move(tokenSecret)) {}

  db::Database db;
  auth::TokenService tokens;
  events::Bus bus;
  // Who is online; kept by the realtime sockets, read by presence queries.
  realtime::PresenceBoard presence;
};

}  // namespace corvane::app
