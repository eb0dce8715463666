#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::http {

// Field readers for request bodies. Each throws HttpError(400) naming the
// field when it is missing (required ones) or of the wrong type.
std::string requireString(const nlohmann::json& body, std::string_view key);
std::optional<std::string> optionalString(const nlohmann::json& body, std::string_view key);
std::optional<bool> optionalBool(const nlohmann::json& body, std::string_view key);
std::optional<std::int64_t> optionalInt(const nlohmann::json& body, std::string_view key);
std::int64_t requireInt(const nlohmann::json& body, std::string_view key);

}  // namespace corvane::http
