#pragma once
// Verification of minisign signatures (Ed25519), both the legacy form over the
// file itself and the prehashed form over its BLAKE2b-512 digest, including
// the signature that binds the trusted comment.
#include <string>
#include <string_view>

#include "core/result.h"

namespace corvane::updater {

// `public_key_b64`: Base64 of the public-key file (comment line and key line).
// `signature_b64`: Base64 of the signature file (four lines).
// Answers the trusted comment when everything verifies.
Result<std::string> verify_minisign(std::string_view data, std::string_view signature_b64,
                                    std::string_view public_key_b64);

// Base64 (standard alphabet, padding optional); surrounding white space is ignored.
Result<std::string> base64_decode(std::string_view text);

}  // namespace corvane::updater
