#include "http/session.hpp"

#include <spdlog/spdlog.h>

#include <boost/asio/dispatch.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

namespace corvane::http {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;

namespace {

constexpr auto kDrainTimeout = std::chrono::seconds(5);
constexpr std::size_t kDrainLimit = 16 * kMaxBodyBytes;

void fail(beast::error_code ec, const char* what) {
  if (ec == net::error::operation_aborted || ec == beast::error::timeout ||
      ec == net::error::connection_reset || ec == net::error::eof) {
    spdlog::debug("http {}: {}", what, ec.message());
    return;
  }
  spdlog::warn("http {}: {}", what, ec.message());
}

template <class Fields>
Request toRequest(const bhttp::request_header<Fields>& h, std::string body) {
  Headers headers;
  for (const auto& f : h) headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
  Request req = Request::make(methodFromName(h.method_string()), std::string(h.target()),
                              std::move(body), std::move(headers));
  req.methodText = std::string(h.method_string());
  return req;
}

}  // namespace

Session::Session(net::ip::tcp::socket&& socket, std::shared_ptr<Dispatcher> dispatcher,
                 std::shared_ptr<UpgradeRegistry> upgrades)
    : stream_(std::move(socket)),
      timer_(stream_.get_executor()),
      dispatcher_(std::move(dispatcher)),
      upgrades_(std::move(upgrades)) {}

void Session::run() {
  net::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::doRead, shared_from_this()));
}

void Session::doRead() {
  parser_.emplace();
  // The header stage already refuses a declared length above this; the
  // route's own limit is applied once the path is known.
  parser_->body_limit(dispatcher_->largestBodyLimit());
  stream_.expires_after(dispatcher_->idleTimeout());
  bhttp::async_read_header(stream_, buffer_, *parser_,
                           beast::bind_front_handler(&Session::onHeader, shared_from_this()));
}

void Session::onHeader(beast::error_code ec, std::size_t bytes) {
  if (ec) return onRead(ec, bytes);
  auto target = parser_->get().target();
  std::size_t limit = dispatcher_->bodyLimit(std::string_view(target.data(), target.size()).substr(0, target.find('?')));
  if (auto declared = parser_->content_length(); declared && *declared > limit) {
    return onRead(bhttp::error::body_limit, bytes);
  }
  parser_->body_limit(limit);
  readBody();
}

// The body is read piece by piece and the timeout restarts with each piece, so
// it bounds a stalled sender rather than the whole transfer: a 25 MiB upload
// over a slow link may take minutes and still arrives.
void Session::readBody() {
  if (parser_->is_done()) return onRead({}, 0);
  stream_.expires_after(dispatcher_->idleTimeout());
  bhttp::async_read_some(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&Session::onBodyPart, shared_from_this()));
}

void Session::onBodyPart(beast::error_code ec, std::size_t bytes) {
  if (ec) return onRead(ec, bytes);
  readBody();
}

void Session::onRead(beast::error_code ec, std::size_t) {
  started_ = std::chrono::steady_clock::now();
  if (ec == bhttp::error::end_of_stream) return doClose();
  if (ec == bhttp::error::body_limit) {
    // The client may still be sending; answer, then read and discard the rest
    // before closing so the answer is not lost to a connection reset.
    Request req = toRequest(parser_->get().base(), {});
    drainAfterWrite_ = true;
    return send(req, dispatcher_->tooLarge(req), false);
  }
  if (ec) return fail(ec, "read");

  auto message = parser_->release();
  if (beast::websocket::is_upgrade(message)) {
    std::string path(message.target().substr(0, message.target().find('?')));
    if (auto handler = upgrades_->find(path)) {
      stream_.expires_never();
      return (*handler)(stream_.release_socket(), std::move(message), std::move(buffer_));
    }
  }
  bool keepAlive = message.keep_alive();
  auto req = std::make_shared<Request>(toRequest(message.base(), std::move(message.body())));
  auto fault = dispatcher_->takeFault(*req);
  closeAfterWrite_ = !keepAlive;
  if (fault && fault->delay.count() > 0) {
    stream_.expires_never();
    timer_.expires_after(fault->delay);
    timer_.async_wait([self = shared_from_this(), req, fault](beast::error_code wec) {
      if (wec) return fail(wec, "fault delay");
      self->respond(*req, fault);
    });
    return;
  }
  respond(*req, fault);
}

void Session::respond(const Request& req, const std::optional<Fault>& fault) {
  send(req, dispatcher_->handle(req, fault), !closeAfterWrite_);
}

void Session::send(const Request& req, Response res, bool keepAlive) {
  auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started_);
  // The path only: query strings may carry tokens.
  spdlog::info("{} {} {} {:.1f}ms", req.methodText, req.path, res.status, elapsed.count() / 1000.0);

  res_ = {};
  res_.version(11);
  res_.result(static_cast<unsigned>(res.status));
  res_.set(bhttp::field::server, "corvane-service");
  for (auto& [name, value] : res.headers) res_.set(name, value);
  res_.keep_alive(keepAlive);
  if (req.method == Method::Head) {
    res_.content_length(res.body.size());
  } else {
    res_.body() = std::move(res.body);
    res_.prepare_payload();
  }
  serializer_.emplace(res_);
  writeSome(keepAlive);
}

// Like the body read: the timeout restarts with each piece written, so a large
// download to a slow reader is not cut off part-way.
void Session::writeSome(bool keepAlive) {
  stream_.expires_after(dispatcher_->idleTimeout());
  bhttp::async_write_some(stream_, *serializer_,
                          beast::bind_front_handler(&Session::onWriteSome, shared_from_this(), keepAlive));
}

void Session::onWriteSome(bool keepAlive, beast::error_code ec, std::size_t) {
  if (ec) return fail(ec, "write");
  if (!serializer_->is_done()) return writeSome(keepAlive);
  serializer_.reset();
  if (drainAfterWrite_) return drainThenClose();
  if (!keepAlive) return doClose();
  doRead();
}

void Session::drainThenClose() {
  beast::error_code ec;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
  stream_.expires_after(kDrainTimeout);
  drainBuffer_.resize(16 * 1024);
  doDrain();
}

void Session::doDrain() {
  stream_.async_read_some(net::buffer(drainBuffer_),
                          beast::bind_front_handler(&Session::onDrain, shared_from_this()));
}

void Session::onDrain(beast::error_code ec, std::size_t bytes) {
  drained_ += bytes;
  if (ec || drained_ > kDrainLimit + dispatcher_->largestBodyLimit()) {
    beast::error_code ignored;
    stream_.socket().close(ignored);
    return;
  }
  // Bounded by the byte limit above; a sender still making progress keeps the
  // connection until it has finished and read the answer.
  stream_.expires_after(kDrainTimeout);
  doDrain();
}

void Session::doClose() {
  beast::error_code ec;
  stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
}

}  // namespace corvane::http
