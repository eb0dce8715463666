#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane::payments_sandbox {

// Delivers the sandbox's payment events to the main API over loopback, the
// way a hosted provider calls its customer's webhook: signed, and retried
// after 1, 2, 4, 8 and 16 seconds while the answer is not 2xx or the
// connection fails. One background thread; deliveries never block a request.
class WebhookSender {
 public:
  struct Target {
    std::string host;  // loopback address of the service itself
    unsigned short port = 0;
    std::string path = "/main/billing/webhook";
  };

  static std::vector<std::chrono::milliseconds> standardRetryDelays();

  // `retryDelays`: the waits before each retry, in order.
  WebhookSender(Target target, std::string secret,
                std::vector<std::chrono::milliseconds> retryDelays = standardRetryDelays());
  ~WebhookSender();
  WebhookSender(const WebhookSender&) = delete;
  WebhookSender& operator=(const WebhookSender&) = delete;

  // Queues one event; `body` is sent exactly as given and signed as such.
  void send(std::string eventId, std::string body);

 private:
  struct Job {
    std::string id;
    std::string body;
    std::size_t attempt = 0;
    std::chrono::steady_clock::time_point due;
  };

  void run();
  // The status of the answer, or 0 when none came.
  int deliver(const Job& job) const;

  Target target_;
  std::string secret_;
  std::vector<std::chrono::milliseconds> retryDelays_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Job> jobs_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace corvane::payments_sandbox
