#include "core/page_state.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace corvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
constexpr std::string_view kTarget = "corvane::page-state";

Result<Unit> check_session(const json& session) {
  if (!session.is_object()) return Error{"\"session\" must be an object"};
  for (const auto& [key, value] : session.items()) {
    if (!value.is_string()) return Error{"session storage values must be strings"};
  }
  return Unit{};
}

Result<Unit> check_cookies(const json& cookies) {
  if (!cookies.is_object()) return Error{"\"cookies\" must be an object"};
  for (const auto& [name, cookie] : cookies.items()) {
    if (!cookie.is_object() || !cookie.contains("value") || !cookie["value"].is_string()) {
      return Error{"a cookie needs a text value"};
    }
    const auto expires = cookie.find("expires");
    if (expires != cookie.end() && !expires->is_null() && !expires->is_number()) {
      return Error{"a cookie's expiry must be a time in milliseconds or null"};
    }
  }
  return Unit{};
}

bool expired(const json& cookie, std::int64_t now_ms) {
  const auto expires = cookie.find("expires");
  return expires != cookie.end() && expires->is_number() && expires->get<double>() <= static_cast<double>(now_ms);
}

bool persistent(const json& cookie) {
  const auto expires = cookie.find("expires");
  return expires != cookie.end() && expires->is_number();
}

}  // namespace

PageState::PageState(fs::path file, Logger& log) : file_(std::move(file)), log_(log) {}

void PageState::load() {
  std::lock_guard lock(mutex_);
  session_ = json::object();
  cookies_ = json::object();
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const json stored = json::parse(text, nullptr, false);
  const bool valid = stored.is_object() && check_session(stored.value("session", json::object())).ok() &&
                     check_cookies(stored.value("cookies", json::object())).ok();
  if (!valid) {
    std::error_code ec;
    fs::rename(file_, fs::path(file_).concat(".bad"), ec);
    log_.warn(kTarget, "the saved session storage and cookies could not be read; starting without them");
    return;
  }
  session_ = stored.value("session", json::object());
  cookies_ = stored.value("cookies", json::object());
}

json PageState::snapshot(std::int64_t now_ms) const {
  std::lock_guard lock(mutex_);
  json cookies = json::object();
  for (const auto& [name, cookie] : cookies_.items()) {
    if (!expired(cookie, now_ms)) cookies[name] = cookie;
  }
  return {{"session", session_}, {"cookies", std::move(cookies)}};
}

Result<Unit> PageState::update(std::string_view message, std::int64_t now_ms) {
  if (message.size() > kMaxPageStateBytes) return Error{"the page state is larger than 5 MiB"};
  const json parsed = json::parse(message, nullptr, false);
  if (!parsed.is_object()) return Error{"the page state must be a JSON object"};
  const auto session = parsed.find("session");
  const auto cookies = parsed.find("cookies");
  if (session == parsed.end() && cookies == parsed.end()) return Error{"the page state names neither session nor cookies"};
  if (session != parsed.end()) {
    if (auto checked = check_session(*session); !checked) return checked;
  }
  if (cookies != parsed.end()) {
    if (auto checked = check_cookies(*cookies); !checked) return checked;
  }
  std::lock_guard lock(mutex_);
  if (session != parsed.end()) session_ = *session;
  if (cookies != parsed.end()) {
    cookies_ = json::object();
    for (const auto& [name, cookie] : cookies->items()) {
      if (expired(cookie, now_ms)) continue;
      cookies_[name] = {{"value", cookie["value"]}, {"expires", cookie.value("expires", json())}};
    }
  }
  return save(now_ms);
}

Result<Unit> PageState::save(std::int64_t now_ms) const {
  json cookies = json::object();
  for (const auto& [name, cookie] : cookies_.items()) {
    if (persistent(cookie) && !expired(cookie, now_ms)) cookies[name] = cookie;
  }
  const std::string text = json{{"session", session_}, {"cookies", std::move(cookies)}}.dump(
      -1, ' ', false, json::error_handler_t::replace);

  // Written beside the file and renamed over it, so a crash leaves the old or the new state.
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  const fs::path temporary = fs::path(file_).concat(".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return Error{"cannot write " + temporary.string()};
    fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, ec);
    out << text;
    out.flush();
    if (!out) return Error{"cannot write " + temporary.string()};
  }
  fs::rename(temporary, file_, ec);
  if (ec) return Error{"cannot replace " + file_.string() + ": " + ec.message()};
  return Unit{};
}

}  // namespace corvane
