#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::main_api {

// The rules the sign-up wizard applies, applied again here: the wizard is
// only one client.

// A local part and a domain without spaces or "@", the domain holding a dot
// with something on each side; at most 254 bytes. Expects the trimmed text.
bool isSignupEmail(std::string_view email);

// Error text for a first or last name (at least 2 characters after trimming,
// at most 100, no control characters), or empty.
std::string signupNameError(std::string_view raw);

// Lower case, every run of characters other than a-z and 0-9 as one "-",
// no "-" at either end. May be empty.
std::string workspaceSlug(std::string_view name);

bool isReservedSlug(std::string_view slug);

struct OrgNameCheck {
  std::string name;   // trimmed
  std::string slug;
  std::string error;  // empty when the name may be used
};
// Names of 2 to 50 characters (after trimming) whose slug is not empty.
OrgNameCheck checkOrganizationName(std::string_view raw);

// Names to offer when `name` is taken, best first (not yet checked for use).
std::vector<std::string> organizationNameCandidates(const std::string& name);

// The text the interface shows for an invitation that cannot be used.
std::string invitationReasonMessage(std::string_view reason);

}  // namespace corvane::main_api
