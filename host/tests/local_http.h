#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests: fixed answers by path.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace corvane::test {

struct Answer {
  Answer(int status_ = 200, std::string body_ = "", bool announce_length_ = true,
         std::string content_type_ = "application/json", std::string headers_ = "")
      : status(status_),
        body(std::move(body_)),
        announce_length(announce_length_),
        content_type(std::move(content_type_)),
        headers(std::move(headers_)) {}
  int status = 200;
  std::string body;
  bool announce_length = true;  // without it the body ends with the connection
  std::string content_type = "application/json";
  std::string headers;  // further header lines, each ending in \r\n
};

class LocalHttp {
 public:
  LocalHttp() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len);
    ::listen(fd_, 16);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LocalHttp() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void set(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
  }
  void set_fallback(Answer answer) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(answer);
  }
  std::vector<std::string> targets() {
    std::lock_guard lock(mutex_);
    return targets_;
  }
  // Every request head seen so far, in order.
  std::string heads() {
    std::lock_guard lock(mutex_);
    return heads_;
  }

 private:
  void serve() {
    for (;;) {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      std::string head;
      char buf[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const auto n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<std::size_t>(n));
      }
      const auto start = head.find(' ') + 1;
      const std::string target = head.substr(start, head.find(' ', start) - start);
      Answer answer;
      {
        std::lock_guard lock(mutex_);
        answer = fallback_;
        targets_.push_back(target);
        heads_ += head;
        const auto path = target.substr(0, target.find('?'));
        if (const auto it = answers_.find(path); it != answers_.end()) answer = it->second;
      }
      std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\nContent-Type: " + answer.content_type +
                        "\r\nConnection: close\r\n" + answer.headers;
      if (answer.announce_length) out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
      out += "\r\n" + answer.body;
      ::send(client, out.data(), out.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<std::string> targets_;
  std::string heads_;
  Answer fallback_{404, "", true, "text/plain"};
};

}  // namespace corvane::test
