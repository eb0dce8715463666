/*
 * Validates workspace names and e-mail addresses. countPrintable decodes UTF-8 by hand and counts
 * code points, refusing malformed input and control characters. checkWorkspaceName first folds
 * white space, then uses that count for its length rule. isValidEmail works byte by byte on an
 * already normalised address.
 */
#include "main_api/org_admin_rules.hpp"

namespace corvane::main_api {

namespace {

// ASCII white space only, so checkWorkspaceName folds tab, newline and the like before the
// control-character check can see them.
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<std::size_t> countPrintable(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length, e.g. 0xC3 has top three bits 110, so length 2; a
    // stray continuation byte gives 0 and fails.
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    // Keeps the payload bits of the lead byte: for 0xC3 0xA9, 0xC3 & 0x1F = 0x03, then (0x03 << 6)
    // | 0x29 = 0xE9.
    std::uint32_t cp = length == 1 ? c : c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (next & 0x3F);
    }
    // A code point that fits a shorter form is refused, e.g. 0xC0 0x80 decodes to 0.
    bool overlong = (length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return std::nullopt;
    ++count;
    i += length;
  }
  return count;
}

NameCheck checkWorkspaceName(std::string_view raw) {
  NameCheck out;
  bool pendingSpace = false;
  for (char ch : raw) {
    if (isSpace(static_cast<unsigned char>(ch))) {
      // A gap is flushed only before a later non-space character, so leading and trailing runs
      // vanish: "  Acme \t Labs  " becomes "Acme Labs".
      pendingSpace = !out.name.empty();
      continue;
    }
    if (pendingSpace) out.name += ' ';
    pendingSpace = false;
    out.name += ch;
  }
  if (out.name.empty()) {
    out.error = "Workspace name is required";
    return out;
  }
  auto count = countPrintable(out.name);
  if (!count) {
    out.error = "Workspace name cannot contain control characters";
  } else if (*count > kWorkspaceNameMaxChars) {
    out.error = "Workspace name must be 80 characters or fewer";
  }
  return out;
}

bool isValidEmail(std::string_view email) {
  if (email.empty() || email.size() > 254) return false;
  for (char ch : email) {
    auto c = static_cast<unsigned char>(ch);
    // Non-ASCII bytes (0x80 and up) pass this loop.
    if (c <= 0x20 || c == 0x7F || ch == '<' || ch == '>' || ch == ',' || ch == ';' || ch == '"') return false;
  }
  auto at = email.find('@');
  if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos) return false;
  auto domain = email.substr(at + 1);
  auto dot = domain.find('.');
  if (dot == std::string_view::npos || dot == 0 || domain.back() == '.') return false;
  return domain.find("..") == std::string_view::npos;
}

}  // namespace corvane::main_api
