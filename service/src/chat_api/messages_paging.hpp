#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::chat_api {

inline constexpr int kDefaultPageSize = 50;
// Larger requests are served this many; a page says whether more remain.
inline constexpr int kMaxPageSize = 100;

// Which slice of a channel's history a request asks for.
struct PageQuery {
  enum class Kind { Latest, BeforeSeq, BeforeId, AfterSeq };
  Kind kind = Kind::Latest;
  std::int64_t seq = 0;     // BeforeSeq, AfterSeq
  std::string messageId;    // BeforeId
  int limit = kDefaultPageSize;
};

// A sequence number from a query string: decimal digits only. Throws
// HttpError(400) naming `field` otherwise.
std::int64_t parseSeq(std::string_view text, std::string_view field);

// `limit`: absent gives the default, 1..kMaxPageSize as asked, larger is cut
// to kMaxPageSize; zero, negative or non-numeric is a 400.
int parseLimit(const std::optional<std::string>& text);

// At most one of beforeSeq, beforeId and afterSeq; none asks for the latest page.
PageQuery parsePageQuery(const std::optional<std::string>& beforeSeq,
                         const std::optional<std::string>& beforeId,
                         const std::optional<std::string>& afterSeq,
                         const std::optional<std::string>& limit);

}  // namespace corvane::chat_api
