/*
 * Reads typed fields from a JSON request body and treats a missing key and an explicit null alike
 * as absent. The required readers build on the optional ones and turn absence into a 400 that
 * names the field.
 */
#include "http/json_input.hpp"

#include "http/message.hpp"

namespace corvane::http {

namespace {
const nlohmann::json* field(const nlohmann::json& body, std::string_view key) {
  // nlohmann's find returns end() when the body is not an object, so such a body reads as having
  // no fields.
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return nullptr;
  return &*it;
}
[[noreturn]] void wrongType(std::string_view key, std::string_view type) {
  throw HttpError(400, std::string(key) + " must be " + std::string(type));
}
}  // namespace

std::string requireString(const nlohmann::json& body, std::string_view key) {
  auto v = optionalString(body, key);
  if (!v) throw HttpError(400, std::string(key) + " is required");
  return *v;
}

std::optional<std::string> optionalString(const nlohmann::json& body, std::string_view key) {
  const auto* v = field(body, key);
  if (!v) return std::nullopt;
  // A present field of the wrong type is a 400 even for optional readers; only absence is
  // tolerated.
  if (!v->is_string()) wrongType(key, "a string");
  return v->get<std::string>();
}

std::optional<bool> optionalBool(const nlohmann::json& body, std::string_view key) {
  const auto* v = field(body, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) wrongType(key, "a boolean");
  return v->get<bool>();
}

std::optional<std::int64_t> optionalInt(const nlohmann::json& body, std::string_view key) {
  const auto* v = field(body, key);
  if (!v) return std::nullopt;
  // Only integer JSON numbers pass: 3.0 or "3" is refused with a 400.
  if (!v->is_number_integer()) wrongType(key, "an integer");
  return v->get<std::int64_t>();
}

std::int64_t requireInt(const nlohmann::json& body, std::string_view key) {
  auto v = optionalInt(body, key);
  if (!v) throw HttpError(400, std::string(key) + " is required");
  return *v;
}

}  // namespace corvane::http
