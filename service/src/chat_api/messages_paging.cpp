/*
 * Parses the paging query parameters of a message history request into a PageQuery. Numbers are
 * read by hand from digit-only strings, so signs, spaces and other notations are refused with a
 * 400 that names the field.
 */
#include "chat_api/messages_paging.hpp"

#include <algorithm>

#include "http/message.hpp"

namespace corvane::chat_api {

namespace {
// 18 digits always fit in int64.
constexpr std::size_t kMaxDigits = 18;

bool allDigits(std::string_view text) {
  // An empty string counts as not a number.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

[[noreturn]] void badNumber(std::string_view field, std::string_view what) {
  throw http::HttpError(400, std::string(field) + " must be " + std::string(what));
}
}  // namespace

std::int64_t parseSeq(std::string_view text, std::string_view field) {
  if (!allDigits(text)) badNumber(field, "a non-negative whole number");
  // Leading zeros are skipped before the length check, so "000123" has three significant digits
  // and "000" is zero.
  auto first = text.find_first_not_of('0');
  if (first == std::string_view::npos) return 0;
  // More than 18 significant digits is refused rather than allowed to overflow the accumulation
  // below.
  if (text.size() - first > kMaxDigits) badNumber(field, "a smaller number");
  std::int64_t value = 0;
  for (char c : text.substr(first)) value = value * 10 + (c - '0');
  return value;
}

int parseLimit(const std::optional<std::string>& text) {
  if (!text) return kDefaultPageSize;
  if (!allDigits(*text)) badNumber("limit", "a whole number from 1 to " + std::to_string(kMaxPageSize));
  auto first = text->find_first_not_of('0');
  // A limit of all zeros is zero, which is outside 1..kMaxPageSize.
  if (first == std::string::npos) badNumber("limit", "a whole number from 1 to " + std::to_string(kMaxPageSize));
  // Anything longer than four digits is over the cap anyway.
  if (text->size() - first > 4) return kMaxPageSize;
  // At most four digits remain, so stoi cannot overflow; "250" gives 100.
  return std::min(std::stoi(text->substr(first)), kMaxPageSize);
}

PageQuery parsePageQuery(const std::optional<std::string>& beforeSeq,
                         const std::optional<std::string>& beforeId,
                         const std::optional<std::string>& afterSeq,
                         const std::optional<std::string>& limit) {
  int given = (beforeSeq ? 1 : 0) + (beforeId ? 1 : 0) + (afterSeq ? 1 : 0);
  // Giving two cursors at once is a 400.
  if (given > 1) throw http::HttpError(400, "Use only one of beforeSeq, beforeId and afterSeq");
  PageQuery q;
  // The limit is parsed first, so a bad limit fails the request even with a valid cursor.
  q.limit = parseLimit(limit);
  if (beforeSeq) {
    q.kind = PageQuery::Kind::BeforeSeq;
    q.seq = parseSeq(*beforeSeq, "beforeSeq");
  } else if (beforeId) {
    // An empty beforeSeq or afterSeq already fails allDigits; an empty beforeId needs this
    // separate check.
    if (beforeId->empty()) throw http::HttpError(400, "beforeId must not be empty");
    q.kind = PageQuery::Kind::BeforeId;
    q.messageId = *beforeId;
  } else if (afterSeq) {
    q.kind = PageQuery::Kind::AfterSeq;
    q.seq = parseSeq(*afterSeq, "afterSeq");
  }
  // With no cursor, kind stays Latest and seq stays 0.
  return q;
}

}  // namespace corvane::chat_api
