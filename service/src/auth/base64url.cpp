/*
 * Wraps libsodium's URL-safe, unpadded base64 codec, making sure the library is set up before each
 * call; bad input to the decoder comes back as an empty optional.
 */
#include "auth/base64url.hpp"

#include <sodium.h>

#include "util/ids.hpp"

namespace corvane::auth {

constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

std::string base64urlEncode(std::string_view bytes) {
  util::ensureSodium();
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), kVariant);
  out.resize(out.size() - 1);  // drop the terminating NUL
  return out;
}

std::optional<std::string> base64urlDecode(std::string_view text) {
  util::ensureSodium();
  // Decoded bytes are never more than the characters they came from (4 characters give 3 bytes),
  // so text.size() is room enough.
  std::string out(text.size(), '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // Requiring `end` to reach the end of the text rejects input the decoder stopped short of, so
  // only text that is valid throughout decodes.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, &end, kVariant) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

}  // namespace corvane::auth
