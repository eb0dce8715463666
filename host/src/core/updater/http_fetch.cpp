#include "core/updater/http_fetch.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>

namespace corvane::updater {
namespace {

struct Transfer {
  const FetchRequest* request;
  CURL* curl;
  FetchResponse response;
  bool started = false;
  bool too_large = false;
};

bool success(long status) { return status >= 200 && status <= 299; }

void start(Transfer& t) {
  if (t.started) return;
  t.started = true;
  if (!t.request->on_start) return;
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  t.request->on_start(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
}

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &t.response.status);
  if (!success(t.response.status)) return n;  // the body of an error answer is not needed
  if (t.request->max_bytes != 0 && t.response.body.size() + n > t.request->max_bytes) {
    t.too_large = true;
    return 0;
  }
  start(t);
  t.response.body.append(data, n);
  if (t.request->on_piece) t.request->on_piece(n);
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& t = *static_cast<Transfer*>(user);
  return t.request->cancelled != nullptr && t.request->cancelled->load() ? 1 : 0;
}

}  // namespace

namespace {

struct Parsed {
  std::string scheme;
  std::string host;
};

std::optional<Parsed> parse_url(std::string_view url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
  if (!handle) return std::nullopt;
  const std::string text(url);
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto part = [&](CURLUPart which) -> std::optional<std::string> {
    char* value = nullptr;
    if (curl_url_get(handle.get(), which, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
    std::string out(value);
    curl_free(value);
    return out;
  };
  auto scheme = part(CURLUPART_SCHEME);
  auto host = part(CURLUPART_HOST);
  if (!scheme || !host) return std::nullopt;
  for (auto& c : *scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto& c : *host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return Parsed{*scheme, *host};
}

bool loopback(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  // 127.0.0.0/8 written as four decimal numbers.
  unsigned a = 0, b = 0, c = 0, d = 0;
  char tail = 0;
  return std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) == 4 && a == 127 && b < 256 && c < 256 &&
         d < 256;
}

struct Hop {
  FetchResponse response;
  std::string redirect;  // where a 3xx answer points, absolute
};

Result<Hop> perform(const FetchRequest& request, const std::string& url);

}  // namespace

Result<Unit> check_update_address(std::string_view url) {
  const auto parsed = parse_url(url);
  if (!parsed) return Error{"the update address is not a valid address"};
  if (parsed->scheme == "https") return Unit{};
  if (parsed->scheme == "http" && loopback(parsed->host)) return Unit{};
  return Error{"updates are only fetched over https (plain http only from this machine)"};
}

Result<Unit> check_redirect(std::string_view from, std::string_view to) {
  if (auto allowed = check_update_address(to); !allowed) return allowed;
  const auto source = parse_url(from), target = parse_url(to);
  if (source && target && source->scheme == "https" && target->scheme != "https") {
    return Error{"the update server redirected from https to plain http"};
  }
  return Unit{};
}

void http_global_init() { curl_global_init(CURL_GLOBAL_DEFAULT); }

Result<FetchResponse> http_get(const FetchRequest& request) {
  std::string url = request.url;
  if (auto allowed = check_update_address(url); !allowed) return allowed.failure();
  for (int hop = 0;; ++hop) {
    auto answer = perform(request, url);
    if (!answer) return answer.failure();
    if (answer.value().redirect.empty()) return std::move(answer.value().response);
    if (hop == 10) return Error{"the update server redirected too many times"};
    if (auto allowed = check_redirect(url, answer.value().redirect); !allowed) return allowed.failure();
    url = std::move(answer.value().redirect);
  }
}

namespace {

Result<Hop> perform(const FetchRequest& request, const std::string& url) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return Error{"the HTTP client could not be created"};
  Transfer t{&request, curl.get(), {}};

  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
  if (!request.accept.empty()) {
    headers.reset(curl_slist_append(nullptr, ("Accept: " + request.accept).c_str()));
  }
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_USERAGENT, request.user_agent.c_str());
  // Redirects are followed by hand, each address checked (see http_get).
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // A stalled transfer (under 1 byte/s for 60 s) fails instead of hanging.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  const CURLcode code = curl_easy_perform(c);
  if (t.too_large) return Error{"the answer is too large"};
  if (code == CURLE_ABORTED_BY_CALLBACK) return Error{"the request was cancelled"};
  if (code != CURLE_OK) return Error{std::string("the request failed: ") + curl_easy_strerror(code)};
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.response.status);
  Hop hop;
  if (t.response.status >= 300 && t.response.status <= 399) {
    char* location = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr) {
      hop.redirect = location;
    }
  }
  if (success(t.response.status)) start(t);  // an empty body still starts
  hop.response = std::move(t.response);
  return hop;
}

}  // namespace

}  // namespace corvane::updater
