#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "auth/token.hpp"
#include "billing/context.hpp"
#include "db/database.hpp"
#include "events/bus.hpp"
#include "mail/outbox.hpp"
#include "realtime/presence_board.hpp"
#include "store/invitation_tokens.hpp"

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
  // Set by the server before it serves: seals invitation tokens at rest
  // (DATA/invitation-key), the mail folder (DATA/outbox), and the address
  // that mailed links point to (CORVANE_PUBLIC_URL or the service's own).
  store::InvitationSealer invitations;
  mail::Outbox outbox;
  std::string publicUrl;
  // Where uploaded files are kept; served at /cdn.
  std::filesystem::path cdnDir;
  // Webhook secret, the interface origins a checkout may return to, and the
  // payment provider; set by the server.
  billing::Context billing;
  // Seals the app connections' provider tokens and webhook secrets at rest;
  // its key is derived from the token secret by the server.
  store::InvitationSealer appSecrets;
  // Calls: how long a new call rings (CORVANE_CALL_RING_MS), the ring timer
  // set by the server, and what happens to a user whose sockets have all been
  // gone for the presence grace time (their calls are left).
  std::atomic<std::int64_t> callRingMs{45000};
  std::function<void(const std::string& callId, std::int64_t dueAtMillis)> scheduleCallRingEnd;
  std::function<void(const std::string& userId)> onUserGone;
};

}  // namespace corvane::app
