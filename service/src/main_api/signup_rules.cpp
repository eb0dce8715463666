/*
 * Checks sign-up input and turns it into stored values: email shape, person names, organization
 * names with their URL slugs, reserved slugs, spare names to suggest, and the text for a refused
 * invitation. `checkOrganizationName` trims the name, derives the slug with `workspaceSlug` and
 * counts characters with `countPrintable`, whose empty result it treats as a control-character
 * error. Callers check a slug with `isReservedSlug` after `checkOrganizationName` and pass on its
 * error text unchanged. The functions keep no state and can be called in any order.
 */
#include "main_api/signup_rules.hpp"

#include <algorithm>
#include <array>

#include "main_api/account_rules.hpp"
#include "main_api/org_admin_rules.hpp"

namespace corvane::main_api {

namespace {

// Strips only space, tab, CR and LF from both ends and returns a view into the same text. Empty or
// all-whitespace input gives an empty view.
std::string_view trim(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A part passes when it is non-empty and has no '@', no byte from 0x00 to 0x20 (controls and
// space) and no DEL. Bytes above 0x7F pass, so UTF-8 letters are allowed.
bool plainPart(std::string_view part) {
  return !part.empty() && std::none_of(part.begin(), part.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return c == '@' || u <= 0x20 || u == 0x7F;
  });
}

// Paths and names the service and the interface use for themselves.
constexpr std::array kReservedSlugs{
    "admin", "api", "app", "assets", "auth", "billing", "blog", "cdn", "chat", "corvane", "docs",
    "forgot-password", "help", "invitations", "login", "logout", "mail", "main", "onboarding",
    "payment-verification", "select-plan", "select-workspace", "settings", "signup", "status", "support",
    "www"};

}  // namespace

bool isSignupEmail(std::string_view email) {
  if (email.size() > 254) return false;
  auto at = email.find('@');
  if (at == std::string_view::npos) return false;
  auto local = email.substr(0, at);
  auto domain = email.substr(at + 1);
  if (!plainPart(local) || !plainPart(domain)) return false;
  // Searching from index 1 needs at least one byte before the dot, so ".com" as a domain finds no
  // dot and fails.
  auto dot = domain.find('.', 1);
  return dot != std::string_view::npos && dot + 1 < domain.size();
}

// The short-name check runs on the trimmed text and comes first, so its message wins. When
// `countPrintable` gives none (control characters), it falls through to `checkPersonName`, which
// gets the untrimmed input.
std::string signupNameError(std::string_view raw) {
  auto count = countPrintable(trim(raw));
  if (count && *count < 2) return "Name must be at least 2 characters";
  auto check = checkPersonName(raw, "Name");
  return check.error;
}

// Keeps only ASCII letters and digits. Every other byte, UTF-8 included, counts as a separator.
// Example: "  Acme & Co. " becomes "acme-co", and a name of only symbols or non-ASCII letters
// gives "".
std::string workspaceSlug(std::string_view name) {
  std::string out;
  bool dash = false;
  for (unsigned char c : trim(name)) {
    auto lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
      // A pending dash is written only before the next kept character and only once something is
      // in `out`. Leading and trailing runs therefore leave no dash.
      if (dash && !out.empty()) out += '-';
      out += lower;
      dash = false;
    } else {
      dash = true;
    }
  }
  return out;
}

// An exact, case-sensitive match, so it relies on getting `workspaceSlug` output, which is lower
// case.
bool isReservedSlug(std::string_view slug) {
  return std::find(kReservedSlugs.begin(), kReservedSlugs.end(), slug) != kReservedSlugs.end();
}

// The checks run in a fixed order and only the first failure is reported. `name` and `slug` are
// filled even when `error` is set. A count of exactly 50 passes.
OrgNameCheck checkOrganizationName(std::string_view raw) {
  OrgNameCheck out;
  out.name = std::string(trim(raw));
  out.slug = workspaceSlug(out.name);
  auto count = countPrintable(out.name);
  if (!count) {
    out.error = "Organization name cannot contain control characters";
  } else if (*count < 2) {
    out.error = "Organization name must be at least 2 characters";
  } else if (*count > 50) {
    out.error = "Organization name must be less than 50 characters";
  } else if (out.slug.empty()) {
    out.error = "Organization name must contain letters or numbers";
  }
  return out;
}

// Tries the suffixes in order and drops any candidate over 50 printable characters or with control
// characters. Example: for a 48-character name, " HQ" gives 51 and is dropped, " 2" gives 50 and
// is kept. Reserved and taken slugs are not checked here.
std::vector<std::string> organizationNameCandidates(const std::string& name) {
  std::vector<std::string> out;
  for (const char* suffix : {" Team", " HQ", " Workspace", " 2", " 3", " 4", " 5"}) {
    auto candidate = name + suffix;
    auto count = countPrintable(candidate);
    if (count && *count <= 50) out.push_back(std::move(candidate));
  }
  return out;
}

// Any reason not listed, including an empty one, gets the generic text.
std::string invitationReasonMessage(std::string_view reason) {
  if (reason == "expired") return "This invitation has expired. Ask a workspace admin to send you a new invite.";
  if (reason == "not_found" || reason == "missing_token") {
    return "This invite link is invalid or no longer available. Check for a newer invite email or ask for a "
           "fresh invite.";
  }
  if (reason == "already_used") {
    return "This invitation was already used. Sign in if you already joined this workspace, or ask for a new "
           "invite if you still need access.";
  }
  if (reason == "workspace_unavailable") {
    return "This workspace is not currently available. It may have been paused or deactivated. Ask a workspace "
           "admin for help or a new invite once it is available again.";
  }
  if (reason == "inviter_unavailable") {
    return "This invitation is no longer valid because the original inviter is no longer part of this workspace. "
           "Ask another workspace admin to send you a new invite.";
  }
  if (reason == "replaced_by_newer") {
    return "This invite link was replaced by a newer invite for the same workspace. Review the updated invite "
           "before continuing.";
  }
  return "Invalid invitation token";
}

}  // namespace corvane::main_api
