/*
 * Checks a minisign signature file against downloaded data with libsodium's Ed25519 and answers
 * the signature's trusted comment. verify_minisign decodes the public-key file and the four-line
 * signature file through base64_decode and lines, and requires the signature's key id to equal the
 * key's. It then checks the file signature, over the data itself for "Ed" or over its BLAKE2b-512
 * digest for "ED", and then the global signature over the signature bytes followed by the trusted
 * comment. The comment is returned only when both checks pass; every earlier failure returns an
 * Error with its own message.
 */
#include "core/updater/minisign.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <vector>

namespace corvane::updater {
namespace {

// Length of the key id that follows the two-byte algorithm tag in both the decoded key line and
// the decoded signature line.
constexpr std::size_t kKeyIdBytes = 8;
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// A NUL byte is trimmed as well, because std::strchr also finds the string's terminator; text that
// is all white space comes back empty.
std::string_view trim(std::string_view text) {
  while (!text.empty() && std::strchr(" \t\r\n", text.front()) != nullptr) text.remove_prefix(1);
  while (!text.empty() && std::strchr(" \t\r\n", text.back()) != nullptr) text.remove_suffix(1);
  return text;
}

// The views point into `text`, which must outlive them; empty input gives no lines, and a final
// newline adds no empty line, so "a\r\n\nb\n" gives {"a", "", "b"}.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// Filled from the decoded key line, laid out as "Ed", then the id bytes, then
// crypto_sign_PUBLICKEYBYTES key bytes.
struct PublicKey {
  std::array<unsigned char, kKeyIdBytes> id;
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key;
};

// Only the first line that is neither blank nor an untrusted comment is tried; if it is malformed,
// the error is returned without looking at later lines.
Result<PublicKey> read_public_key(std::string_view file_b64) {
  auto file = base64_decode(file_b64);
  if (!file) return Error{"the configured public key is not valid Base64"};
  // The key is the first line that is not a comment.
  for (auto line : lines(file.value())) {
    line = trim(line);
    if (line.empty() || line.starts_with("untrusted comment:")) continue;
    auto raw = base64_decode(line);
    if (!raw || raw.value().size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES ||
        raw.value().compare(0, 2, "Ed") != 0) {
      return Error{"the configured public key is not a minisign public key"};
    }
    PublicKey key;
    std::memcpy(key.id.data(), raw.value().data() + 2, kKeyIdBytes);
    std::memcpy(key.key.data(), raw.value().data() + 2 + kKeyIdBytes, key.key.size());
    return key;
  }
  return Error{"the configured public key is not a minisign public key"};
}

// `signature` must hold crypto_sign_BYTES bytes, which the callers check before calling.
bool verify(std::string_view signature, std::string_view message, const PublicKey& key) {
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                     key.key.data()) == 0;
}

}  // namespace

Result<std::string> base64_decode(std::string_view text) {
  text = trim(text);
  // Room for padded and unpadded input: 11 unpadded characters carry 8 bytes, and 11 / 4 * 3 + 3
  // gives 9.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t size = 0;
  const char* end = nullptr;
  // A decode counts only when it consumes the whole trimmed text, so trailing garbage fails both
  // variants.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &size, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    // Some writers drop the padding.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &size, &end, sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
        end != text.data() + text.size()) {
      return Error{"invalid Base64"};
    }
  }
  out.resize(size);
  return out;
}

Result<std::string> verify_minisign(std::string_view data, std::string_view signature_b64,
                                    std::string_view public_key_b64) {
  // libsodium must be initialized before its other calls; sodium_init also succeeds when it has
  // already run, so calling it on each verification works.
  if (sodium_init() < 0) return Error{"the signature cannot be checked: libsodium failed to start"};
  if (trim(public_key_b64).empty()) return Error{"no public key is configured to verify updates"};
  auto key = read_public_key(public_key_b64);
  if (!key) return Error{key.error()};

  auto file = base64_decode(signature_b64);
  if (!file) return Error{"the update signature is not valid Base64"};
  const auto parts = lines(file.value());
  if (parts.size() < 4 || !parts[0].starts_with("untrusted comment:") || !parts[2].starts_with(kTrustedPrefix)) {
    return Error{"the update signature is not a minisign signature"};
  }
  auto raw = base64_decode(parts[1]);
  // 2 + 8 + 64 = 74 bytes: the algorithm tag, the key id and the Ed25519 signature.
  if (!raw || raw.value().size() != 2 + kKeyIdBytes + crypto_sign_BYTES) {
    return Error{"the update signature is not a minisign signature"};
  }
  const std::string_view sig_line = raw.value();
  const auto algorithm = sig_line.substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return Error{"the update signature uses an unknown algorithm"};
  // A signature made by another key is refused here, with a clearer message than a failed check
  // would give.
  if (std::memcmp(sig_line.data() + 2, key.value().id.data(), kKeyIdBytes) != 0) {
    return Error{"the update was signed with a different key than the configured one"};
  }
  // The last 64 bytes; this view points into `raw`, which lives until the function returns.
  const auto signature = sig_line.substr(2 + kKeyIdBytes);

  bool good = false;
  if (algorithm == "ED") {
    // The prehashed form signs the unkeyed 64-byte BLAKE2b digest of the data instead of the data.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       nullptr, 0);
    good = verify(signature, std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()),
                  key.value());
  } else {
    good = verify(signature, data, key.value());
  }
  if (!good) return Error{"the update signature does not match the downloaded file"};

  // The comment text after the prefix, untrimmed apart from the '\r' that lines removes.
  const auto trusted = parts[2].substr(kTrustedPrefix.size());
  auto global = base64_decode(parts[3]);
  if (!global || global.value().size() != crypto_sign_BYTES) {
    return Error{"the update signature's trusted comment signature is malformed"};
  }
  // The global signature covers the file signature followed by the comment, so a trusted comment
  // cannot be moved onto another signature.
  std::string signed_comment(signature);
  signed_comment.append(trusted);
  if (!verify(global.value(), signed_comment, key.value())) {
    return Error{"the update signature's trusted comment does not verify"};
  }
  // The caller hands this to check_signed_release.
  return std::string(trusted);
}

}  // namespace corvane::updater
