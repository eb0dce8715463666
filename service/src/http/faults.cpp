#include "http/faults.hpp"

#include "http/json_input.hpp"

namespace corvane::http {

void FaultInjector::add(FaultRule rule) {
  std::lock_guard lock(mutex_);
  rules_.push_back(std::move(rule));
}

void FaultInjector::clear() {
  std::lock_guard lock(mutex_);
  rules_.clear();
}

std::optional<Fault> FaultInjector::take(const Request& req) {
  // Preflights are left alone so a browser can still read the injected answer.
  if (req.method == Method::Options) return std::nullopt;
  std::lock_guard lock(mutex_);
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    if (it->path != req.path) continue;
    if (it->method && *it->method != req.method) continue;
    Fault f{it->status, it->delay};
    if (--it->remaining <= 0) rules_.erase(it);
    return f;
  }
  return std::nullopt;
}

FaultRule FaultInjector::parseRule(const nlohmann::json& body) {
  FaultRule rule;
  rule.path = requireString(body, "path");
  if (rule.path.empty() || rule.path.front() != '/') throw HttpError(400, "path must start with /");
  if (auto m = optionalString(body, "method")) {
    auto method = methodFromName(*m);
    if (method == Method::Other) throw HttpError(400, "method is not a known HTTP method");
    rule.method = method;
  }
  rule.status = optionalInt(body, "status");
  if (rule.status && (*rule.status < 100 || *rule.status > 599)) {
    throw HttpError(400, "status must be between 100 and 599");
  }
  auto delay = optionalInt(body, "delayMs").value_or(0);
  if (delay < 0 || delay > 60000) throw HttpError(400, "delayMs must be between 0 and 60000");
  rule.delay = std::chrono::milliseconds(delay);
  // Without a status or delay the rule would do nothing; a failure is what a
  // test asking for a fault wants.
  if (!rule.status && delay == 0) rule.status = 503;
  auto count = requireInt(body, "count");
  if (count < 1 || count > 10000) throw HttpError(400, "count must be between 1 and 10000");
  rule.remaining = static_cast<int>(count);
  return rule;
}

}  // namespace corvane::http
