/*
 * Serves two custom URI schemes to the WebKitGTK view: the app scheme answers from the asset
 * server, and the file scheme answers from files under one folder. Both answer through finish,
 * which wraps a body string in a WebKit response. Registration allocates per-scheme state that the
 * web context frees through its destroy notify. It also marks each scheme secure and CORS-enabled.
 * Every failure reaches the page as a 404 "not found".
 */
#include "platform/linux/scheme.h"

#include <libsoup/soup.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/mime.h"
#include "core/recorder/file_scope.h"

namespace corvane::platform {
namespace {

// Borrowed pointers: the asset server and logger must outlive the web context that holds this
// state.
struct SchemeState {
  const AssetServer* assets;
  Logger* log;
};

// Moves the body to the heap so GBytes can point at it without copying. The string lives until the
// last GBytes reference drops, which can be after this function returns because the stream still
// reads from it. The unrefs at the end release only this function's own references.
void finish(WebKitURISchemeRequest* request, guint status, const std::string& mime, std::string body,
            const char* allow_origin = nullptr) {
  // The size is read before the move, because body is empty afterwards.
  const auto size = static_cast<gint64>(body.size());
  auto* holder = new std::string(std::move(body));  // freed by the GBytes destroy notify
  GBytes* bytes = g_bytes_new_with_free_func(holder->data(), holder->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, holder);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  if (allow_origin != nullptr) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", allow_origin);
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  }
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* state = static_cast<SchemeState*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // A URI that is not an app address gets 404 before its path is even looked at.
  if (uri == nullptr || !is_app_address(uri)) {
    finish(request, 404, "text/plain; charset=utf-8", "not found");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A missing path is served as the root "/".
  auto served = state->assets->serve(path != nullptr ? path : "/");
  if (!served) {
    state->log->warn("corvane::assets", served.error());
    finish(request, 404, "text/plain; charset=utf-8", "not found");
    return;
  }
  finish(request, 200, served.value().mime_type, std::move(served.value().body));
}

struct FileSchemeState {
  std::filesystem::path folder;
  Logger* log;
};

void on_file_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* state = static_cast<FileSchemeState*>(data);
  const char* raw = webkit_uri_scheme_request_get_path(request);
  std::string_view path = raw != nullptr ? raw : "";
  // The leading slash is dropped before percent-decoding, so "/tmp/a%20b.wav" reaches
  // resolve_served_file as "tmp/a b.wav".
  if (path.starts_with("/")) path.remove_prefix(1);
  // Every refusal looks the same from the page: the file is simply not there.
  auto file = recorder::resolve_served_file(state->folder, percent_decode(path));
  std::string body;
  if (file) {
    std::ifstream in(file.value(), std::ios::binary);
    body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A read that stops for any reason other than end of file is treated as a refusal, so a
    // partial body is never sent.
    if (!in.good() && !in.eof()) file = Error{"unreadable"};
  }
  if (!file) {
    state->log->debug("corvane::files", "refused a local file request: " + file.error());
    // The 404 still carries the allow-origin header, so the page can read a refusal like any other
    // answer.
    finish(request, 404, "text/plain; charset=utf-8", "not found", kAppOrigin);
    return;
  }
  // The type is guessed from both the file name and the bytes just read.
  const auto mime = guess_mime_type(file.value().string(), body);
  finish(request, 200, mime, std::move(body), kAppOrigin);
}

}  // namespace

void register_file_scheme(WebKitWebContext* context, const std::filesystem::path& folder, Logger& log) {
  // The state is owned by the context and deleted by the lambda passed as the destroy notify.
  auto* state = new FileSchemeState{folder, &log};
  webkit_web_context_register_uri_scheme(context, kFileScheme, on_file_request, state,
                                         [](gpointer p) { delete static_cast<FileSchemeState*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kFileScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kFileScheme);
}

void register_app_scheme(WebKitWebContext* context, const AssetServer& assets, Logger& log) {
  auto* state = new SchemeState{&assets, &log};
  webkit_web_context_register_uri_scheme(context, kAppScheme, on_request, state,
                                         [](gpointer p) { delete static_cast<SchemeState*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace corvane::platform
