#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "http/message.hpp"

namespace corvane::http {

// Cross-origin rules: only listed origins are echoed back, never "*", so a
// page from elsewhere cannot read answers with a user's token.
class CorsPolicy {
 public:
  explicit CorsPolicy(std::vector<std::string> origins) : origins_(std::move(origins)) {}

  // The interface's usual origins plus `extraCsv` (comma-separated).
  static CorsPolicy forService(std::string_view host, unsigned short port, std::string_view extraCsv);

  bool allows(std::string_view origin) const;
  bool isPreflight(const Request& req) const;
  Response preflight(const Request& req) const;
  void decorate(const Request& req, Response& res) const;
  const std::vector<std::string>& origins() const { return origins_; }

 private:
  std::vector<std::string> origins_;
};

}  // namespace corvane::http
