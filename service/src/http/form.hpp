#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::http {

// The value of `key` in an application/x-www-form-urlencoded body (the
// service's own HTML forms); none when absent or badly encoded.
std::optional<std::string> formField(std::string_view body, std::string_view key);

}  // namespace corvane::http
