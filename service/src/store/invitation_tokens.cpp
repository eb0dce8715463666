/*
 * Wraps libsodium for invitation tokens. A sealer holds a raw secretbox key, loaded from a hex
 * file in the data folder or generated there on first use. seal emits base64url of nonce followed
 * by MAC and ciphertext, with a fresh random nonce. open reverses this and rejects text that is
 * malformed, too short or fails authentication. A default-constructed sealer has no key: seal
 * throws and open returns none.
 */
#include "store/invitation_tokens.hpp"

#include <sodium.h>

#include <stdexcept>

#include "util/ids.hpp"
#include "util/secret_file.hpp"

namespace corvane::store {

namespace {

// The extra byte holds the NUL that sodium_bin2hex writes, and pop_back drops it. A 32-byte
// SHA-256 digest becomes 64 hex characters.
std::string toHex(const unsigned char* data, std::size_t size) {
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), data, size);
  out.pop_back();
  return out;
}

std::string base64url(const std::string& raw) {
  // The encoded length includes room for a terminating NUL. Cutting at the first NUL leaves
  // exactly the encoded characters.
  std::string out(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(out.find('\0'));
  return out;
}

std::optional<std::string> fromBase64url(const std::string& text) {
  // Decoded bytes never outnumber the input characters, so text.size() is enough room. size
  // reports the real decoded length.
  std::string out(text.size(), '\0');
  std::size_t size = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &size, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

}  // namespace

InvitationSealer::InvitationSealer(std::string key) : key_(std::move(key)) {
  // Any other length is rejected, an empty key included. Only the default constructor yields a
  // sealer that is not ready.
  if (key_.size() != crypto_secretbox_KEYBYTES) throw std::invalid_argument("invitation key has the wrong size");
}

std::string InvitationSealer::seal(const std::string& token) const {
  if (!ready()) throw std::logic_error("invitation key is not loaded");
  util::ensureSodium();
  // The layout is NONCEBYTES of nonce, then MACBYTES of tag followed by the ciphertext, which is
  // as long as the token.
  std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + token.size(), '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(box.data());
  // A new random nonce on each call means sealing the same token twice gives different text.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(token.data()),
                        token.size(), nonce, reinterpret_cast<const unsigned char*>(key_.data()));
  return base64url(box);
}

std::optional<std::string> InvitationSealer::open(const std::string& sealed) const {
  if (!ready()) return std::nullopt;
  auto box = fromBase64url(sealed);
  // Anything shorter than nonce plus MAC cannot hold even an empty token.
  if (!box || box->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  const auto* nonce = reinterpret_cast<const unsigned char*>(box->data());
  const auto* cipher = nonce + crypto_secretbox_NONCEBYTES;
  auto cipherSize = box->size() - crypto_secretbox_NONCEBYTES;
  // The plaintext length is the ciphertext length minus the MAC.
  std::string token(cipherSize - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(token.data()), cipher, cipherSize, nonce,
                                 reinterpret_cast<const unsigned char*>(key_.data())) != 0) {
    return std::nullopt;
  }
  return token;
}

std::string hashInvitationToken(const std::string& token) {
  util::ensureSodium();
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
  return toHex(digest, sizeof digest);
}

InvitationSealer loadOrCreateInvitationSealer(const std::filesystem::path& dataDir) {
  util::ensureSodium();
  const auto file = dataDir / "invitation-key";
  // Kept as hex text, like the other secrets in the data folder.
  auto hex = util::loadOrCreateSecretFile(file, "invitation key", [] {
    unsigned char fresh[crypto_secretbox_KEYBYTES];
    crypto_secretbox_keygen(fresh);
    auto text = toHex(fresh, sizeof fresh);
    // Wipes the stack copy of the raw key once its hex form exists.
    sodium_memzero(fresh, sizeof fresh);
    return text;
  });
  std::string key(crypto_secretbox_KEYBYTES, '\0');
  std::size_t size = 0;
  // Decoding must fill exactly KEYBYTES. A file with too few hex digits, too many, or non-hex
  // characters makes loading throw.
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), hex.data(), hex.size(), nullptr, &size,
                     nullptr) != 0 ||
      size != key.size()) {
    throw std::runtime_error("invitation key file is unreadable: " + file.string());
  }
  return InvitationSealer(std::move(key));
}

}  // namespace corvane::store
