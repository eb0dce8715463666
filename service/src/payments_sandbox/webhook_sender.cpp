/*
 * Runs one worker thread over a mutex-guarded job list. send() adds a job that is due at once and
 * wakes the worker. run() takes the earliest-due job, delivers it outside the lock, and then
 * either drops it on a 2xx answer, gives up after the last delay, or schedules it again. deliver()
 * opens a fresh connection for each attempt. The destructor stops the loop and joins the thread,
 * and jobs still queued at that point are not sent.
 */
#include "payments_sandbox/webhook_sender.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "billing/webhook_signature.hpp"
#include "util/ids.hpp"

namespace corvane::payments_sandbox {

namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace net = boost::asio;

std::vector<std::chrono::milliseconds> WebhookSender::standardRetryDelays() {
  using std::chrono::seconds;
  // Five delays, so a job gets at most six attempts: the first one plus one retry per entry.
  return {seconds(1), seconds(2), seconds(4), seconds(8), seconds(16)};
}

// worker_ is declared last, so the thread starts only after the target, the secret, the delays and
// the queue exist for run() to use.
WebhookSender::WebhookSender(Target target, std::string secret, std::vector<std::chrono::milliseconds> retryDelays)
    : target_(std::move(target)),
      secret_(std::move(secret)),
      retryDelays_(std::move(retryDelays)),
      worker_([this] { run(); }) {}

WebhookSender::~WebhookSender() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void WebhookSender::send(std::string eventId, std::string body) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{std::move(eventId), std::move(body), 0, std::chrono::steady_clock::now()});
  }
  wake_.notify_all();
}

void WebhookSender::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (jobs_.empty()) {
      wake_.wait(lock);
      continue;
    }
    // The list is unordered, so a linear search finds the earliest due time.
    auto next = std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) { return a.due < b.due; });
    if (next->due > std::chrono::steady_clock::now()) {
      // Wakes at the due time, or earlier when send() or the destructor notifies; either way the
      // loop checks again from the top.
      wake_.wait_until(lock, next->due);
      continue;
    }
    Job job = std::move(*next);
    jobs_.erase(next);
    // The lock is released during the network call so send() never waits on a slow delivery.
    lock.unlock();
    int status = deliver(job);
    lock.lock();
    if (status >= 200 && status < 300) continue;
    // attempt counts the retries already scheduled. With five delays, a job whose sixth attempt
    // fails is logged and dropped.
    if (job.attempt >= retryDelays_.size()) {
      spdlog::warn("payment event {} not delivered after {} attempts (last status {})", job.id, job.attempt + 1,
                   status);
      continue;
    }
    job.due = std::chrono::steady_clock::now() + retryDelays_[job.attempt];
    ++job.attempt;
    jobs_.push_back(std::move(job));
  }
}

int WebhookSender::deliver(const Job& job) const {
  try {
    net::io_context ioc;
    net::ip::tcp::resolver resolver(ioc);
    beast::tcp_stream stream(ioc);
    stream.expires_after(std::chrono::seconds(10));
    // Connect, write and read all run under this 10-second stream expiry; a timeout throws and
    // counts as no answer.
    stream.connect(resolver.resolve(target_.host, std::to_string(target_.port)));

    // Signed afresh on every attempt: the receiver refuses old timestamps.
    auto timestamp = util::nowSeconds();
    bhttp::request<bhttp::string_body> req{bhttp::verb::post, target_.path, 11};
    req.set(bhttp::field::host, target_.host + ":" + std::to_string(target_.port));
    req.set(bhttp::field::content_type, "application/json");
    req.set("webhook-id", job.id);
    req.set("webhook-timestamp", std::to_string(timestamp));
    req.set("webhook-signature", billing::signWebhook(secret_, job.id, timestamp, job.body));
    req.body() = job.body;
    req.prepare_payload();
    bhttp::write(stream, req);

    beast::flat_buffer buffer;
    bhttp::response<bhttp::string_body> res;
    bhttp::read(stream, buffer, res);
    beast::error_code ec;
    stream.socket().shutdown(net::ip::tcp::socket::shutdown_both, ec);
    return static_cast<int>(res.result_int());
  } catch (const std::exception& e) {
    spdlog::info("payment event {} delivery failed: {}", job.id, e.what());
    // Zero is outside 200-299, so run() retries a failed connection just like a refused answer.
    return 0;
  }
}

}  // namespace corvane::payments_sandbox
