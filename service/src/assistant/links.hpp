#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::assistant {

// The http(s) addresses in message HTML (link targets and addresses written
// as text), each once, in order. Addresses that could not be shown safely as
// a link (spaces, angle brackets, bars) are left out.
std::vector<std::string> linksIn(std::string_view html);

}  // namespace corvane::assistant
