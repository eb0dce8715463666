#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corvane::store {

// Invitation tokens let their holder create the invited account, so they are
// never stored in clear: a SHA-256 hash finds an invitation by its token, and
// the token itself is kept sealed (libsodium secretbox) so that the invitee's
// pending list and re-sent mails can still show the link.
class InvitationSealer {
 public:
  InvitationSealer() = default;
  // `key` must be crypto_secretbox_KEYBYTES raw bytes.
  explicit InvitationSealer(std::string key);

  std::string seal(const std::string& token) const;
  // None when the text was not sealed with this key or was altered.
  std::optional<std::string> open(const std::string& sealed) const;
  bool ready() const { return !key_.empty(); }

 private:
  std::string key_;
};

// Lower-case hex SHA-256 of the token: the lookup column.
std::string hashInvitationToken(const std::string& token);

// The sealing key in DATA/invitation-key (hex), created with random bytes and
// mode 0600 on first use, beside the token secret.
InvitationSealer loadOrCreateInvitationSealer(const std::filesystem::path& dataDir);

}  // namespace corvane::store
