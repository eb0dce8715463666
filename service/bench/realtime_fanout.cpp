// Fan-out of the realtime socket: N clients on loopback join one channel, a
// publisher announces messages the way the messages endpoint does, and each
// client notes when the "message" event reaches it. Prints connection time,
// deliveries per second and post-to-delivery latency. Loopback only; bounded
// in sockets, messages and time.
//
//   corvane_realtime_bench [SOCKETS=1000] [MESSAGES=200]

#include <spdlog/spdlog.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/server.hpp"
#include "realtime/publish.hpp"
#include "seed/demo.hpp"
#include "util/ids.hpp"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using Clock = std::chrono::steady_clock;
using namespace corvane;

// Channel every client joins and every announcement targets; the join request in onFrame and the
// notifyNewMessage call both use it, so the two must agree.
constexpr const char* kGeneral = "0d000000-0000-4000-8000-000000000201";

// Steady-clock nanoseconds. The publisher stamps sentAtNs with it and onFrame subtracts it from
// its own reading, which is comparable only because both run in this one process.
std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Shared by every client and by main. The counters are atomic so main can poll them from its own
// thread; latenciesMs is a plain vector, touched only under mutex.
struct Stats {
  std::mutex mutex;
  std::vector<double> latenciesMs;
  std::atomic<std::size_t> delivered{0};
  std::atomic<std::size_t> ready{0};
  std::atomic<std::size_t> failed{0};
};

// One reading client. The phases (connect, auth, join, read) chain through
// their completion handlers on the bench's own io_context.
class Client : public std::enable_shared_from_this<Client> {
 public:
  // stats must outlive the client; main declares it before the clients vector and joins the client
  // thread before either goes away.
  Client(net::io_context& ioc, unsigned short port, std::string token, Stats& stats)
      : ws_(ioc), port_(port), token_(std::move(token)), stats_(stats) {}

  // Connects, upgrades to a websocket at /chat/ws, queues auth and starts the read loop; any error
  // here counts once in failed and ends the chain. The join is sent later, from onFrame, once the
  // server answers authenticated.
  void start() {
    beast::get_lowest_layer(ws_).async_connect(
        net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port_),
        [self = shared_from_this()](beast::error_code ec) {
          if (ec) return self->fail();
          self->ws_.async_handshake("127.0.0.1", "/chat/ws", [self](beast::error_code hec) {
            if (hec) return self->fail();
            self->ws_.text(true);
            self->write(R"({"type":"auth","token":")" + self->token_ + R"(","timezone":"UTC"})");
            self->read();
          });
        });
  }

  // Closing the TCP socket makes the pending async_read complete with an error, which ends the
  // read loop.
  void close() { beast::get_lowest_layer(ws_).close(); }

 private:
  void fail() { ++stats_.failed; }

  // The text lives in a shared_ptr captured by the handler, so the buffer stays valid until the
  // write completes.
  void write(std::string text) {
    auto buf = std::make_shared<std::string>(std::move(text));
    ws_.async_write(net::buffer(*buf), [self = shared_from_this(), buf](beast::error_code ec, std::size_t) {
      if (ec) self->fail();
    });
  }

  // Reads one frame at a time and rearms itself after each one; on error it stops without counting
  // a failure, which is the path taken after close().
  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return;
      self->onFrame(beast::buffers_to_string(self->buffer_.data()));
      self->buffer_.consume(self->buffer_.size());
      self->read();
    });
  }

  // Matches frame types by substring on the raw text. A message frame adds one delivery and one
  // latency sample, authenticated triggers the join, and joined counts the socket as ready.
  void onFrame(const std::string& text) {
    std::int64_t arrived = nowNs();
    if (text.find(R"("type":"message")") != std::string::npos) {
      auto at = text.find(R"("sentAtNs":)");
      if (at == std::string::npos) return;
      // 11 is the length of "sentAtNs":, so strtoll starts at the number: for
      // ..."sentAtNs":123456,... it reads 123456 and stops at the comma.
      std::int64_t sent = std::strtoll(text.c_str() + at + 11, nullptr, 10);
      ++stats_.delivered;
      std::lock_guard lock(stats_.mutex);
      stats_.latenciesMs.push_back(static_cast<double>(arrived - sent) / 1e6);
    } else if (text.find(R"("type":"authenticated")") != std::string::npos) {
      write(std::string(R"({"type":"join","channelId":")") + kGeneral + "\"}");
    } else if (text.find(R"("type":"joined")") != std::string::npos) {
      ++stats_.ready;
    }
  }

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  unsigned short port_;
  std::string token_;
  Stats& stats_;
};

// Sorts a copy and takes the value at the truncated rank p*(n-1): for 200,000 samples p 0.99 gives
// index 197,999, p 1.0 the maximum; empty input gives 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  return v[i];
}

// Polls done every 5 ms. done is checked before the deadline, so a condition met late still
// returns true; false means the limit passed first.
bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Raises the soft open-file limit to the hard one. Each loopback connection costs two descriptors
// here, client side and server side, both in this process. A failing setrlimit is ignored.
void raiseFileLimit() {
  rlimit lim{};
  if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Non-numeric arguments parse as 0 and clamp to 1; sockets stays within 1 to 5000 and messages
  // within 1 to 2000.
  const std::size_t sockets = argc > 1 ? std::clamp<std::size_t>(std::strtoul(argv[1], nullptr, 10), 1, 5000) : 1000;
  const std::size_t messages = argc > 2 ? std::clamp<std::size_t>(std::strtoul(argv[2], nullptr, 10), 1, 2000) : 200;
  raiseFileLimit();
  spdlog::set_level(spdlog::level::warn);

  // mkdtemp replaces the XXXXXX in place, so dir then names the created folder.
  std::string dir = (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  int rc = 0;
  {
    app::Options options;
    options.port = 0;
    options.dataDir = dir;
    options.seedDemo = true;
    app::Settings settings;
    settings.tokenSecret = "bench-secret-not-for-production";
    app::Server server(options, settings);
    std::thread serverThread([&] { server.run(2, false); });

    // Readers: the demo members other than the author, round robin.
    auto& s = server.services();
    const std::vector<std::string> readers{seed::demo_ids::kGrace, seed::demo_ids::kLinus,
                                           seed::demo_ids::kMargaret};
    std::vector<std::string> tokens;
    for (const auto& r : readers) {
      // Tokens are signed directly by the service's signer, one per reader, without any sign-in
      // request.
      tokens.push_back(s.tokens.sign(s.tokens.claimsFor(r, std::string(seed::demo_ids::kDemoCo), util::nowSeconds())));
    }

    Stats stats;
    net::io_context clientIoc;
    auto work = net::make_work_guard(clientIoc);
    std::thread clientThread([&] { clientIoc.run(); });
    std::vector<std::shared_ptr<Client>> clients;
    auto connectStart = Clock::now();
    for (std::size_t i = 0; i < sockets; ++i) {
      // Readers alternate by index: with three tokens, socket 4 uses tokens[1].
      clients.push_back(std::make_shared<Client>(clientIoc, server.port(), tokens[i % tokens.size()], stats));
      // start runs on the client thread, so all socket operations of every client happen on that
      // one thread.
      net::post(clientIoc, [c = clients.back()] { c->start(); });
    }
    // Failed sockets count toward the total, so the wait ends as soon as every socket has settled
    // rather than after the full 60 s.
    bool ready = waitUntil([&] { return stats.ready + stats.failed >= sockets; }, std::chrono::seconds(60));
    double connectS = std::chrono::duration<double>(Clock::now() - connectStart).count();
    std::printf("realtime-fanout: %zu sockets joined one channel in %.2f s (%zu failed)\n", stats.ready.load(),
                connectS, stats.failed.load());
    if (!ready || stats.failed > 0) {
      std::printf("realtime-fanout: not every socket got ready; stopping\n");
      rc = 1;
    } else {
      // Stamps sentAtNs at the moment of announcing, so the latency covers the notify call and the
      // fan-out; message_seq runs from 1.
      auto announce = [&](std::size_t n) {
        nlohmann::json message = {{"id", "bench-" + std::to_string(n)},
                                  {"message_seq", static_cast<std::int64_t>(n + 1)},
                                  {"user_id", seed::demo_ids::kAda},
                                  {"text", "<p>benchmark message</p>"},
                                  {"sentAtNs", nowNs()}};
        realtime::notifyNewMessage(s, kGeneral, message, seed::demo_ids::kAda);
      };
      struct Phase {
        const char* name;
        // Pause after each announcement: 50,000 µs gives 20 messages per second, and 0 sends them
        // back to back.
        std::chrono::microseconds gap;
      };
      for (const auto& phase : {Phase{"paced, 20 messages/s", std::chrono::microseconds(50000)},
                                Phase{"burst", std::chrono::microseconds(0)}}) {
        // Counters and samples are reset so each phase reports only its own deliveries.
        stats.delivered = 0;
        {
          std::lock_guard lock(stats.mutex);
          stats.latenciesMs.clear();
        }
        auto start = Clock::now();
        for (std::size_t n = 0; n < messages; ++n) {
          announce(n);
          if (phase.gap.count() > 0) std::this_thread::sleep_for(phase.gap);
        }
        // Each message should reach every socket: 1000 sockets × 200 messages expects 200,000
        // deliveries.
        const std::size_t expected = sockets * messages;
        bool all = waitUntil([&] { return stats.delivered >= expected; }, std::chrono::seconds(60));
        // The time includes the sending loop, so the paced phase lasts at least messages × 50 ms,
        // 10 s for 200.
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::vector<double> lat;
        {
          std::lock_guard lock(stats.mutex);
          lat = stats.latenciesMs;
        }
        std::printf("realtime-fanout [%s]: %zu messages x %zu sockets: %zu/%zu delivered in %.2f s, "
                    "%.0f deliveries/s, latency p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                    phase.name, messages, sockets, stats.delivered.load(), expected, seconds,
                    static_cast<double>(stats.delivered.load()) / seconds, percentile(lat, 0.5),
                    percentile(lat, 0.99), percentile(lat, 1.0));
        if (!all) rc = 1;
      }
    }
    // Closes are posted to the client thread rather than called here, keeping all socket access on
    // that thread.
    for (auto& c : clients) net::post(clientIoc, [c] { c->close(); });
    work.reset();
    clientThread.join();
    server.stop();
    serverThread.join();
  }
  // The error_code overload keeps a cleanup failure from throwing; the exit code stays as set
  // above.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
