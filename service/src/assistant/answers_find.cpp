// Decisions, shared links, recent files and free questions.

#include <algorithm>
#include <array>
#include <set>

#include "assistant/answer_parts.hpp"
#include "assistant/links.hpp"
#include "assistant/topics.hpp"
#include "chat_api/activity.hpp"

namespace corvane::assistant::parts {

namespace {

// Limits each of the decision, link and file lists.
constexpr std::size_t kFindMaxItems = 15;
constexpr int kFindSearchLimit = 10;
// The built-in word match looks back 90 days.
constexpr std::int64_t kFindSearchSpanMs = 90 * kAnswerDayMs;

// Orders pointers into texts newest first without copying the texts. The pointers stay valid only
// while texts lives, and equal timestamps keep the store's order.
std::vector<const store::ReadableText*> newestFirst(const std::vector<store::ReadableText>& texts) {
  std::vector<const store::ReadableText*> out;
  for (const auto& text : texts) out.push_back(&text);
  std::stable_sort(out.begin(), out.end(), [](const store::ReadableText* a, const store::ReadableText* b) {
    return a->createdAt > b->createdAt;
  });
  return out;
}

std::string whereShared(const std::string& who, const std::string& channelName, bool isDm, std::int64_t at) {
  return who + " in " + conversationLabel(channelName, isDm) + " \u00B7 " + timeLabel(at);
}

// Under 1024 bytes the size is shown as plain bytes. Under 1 MiB it is rounded to the nearest KB,
// so 1536 gives (1536+512)/1024 = 2 KB. Above that it is truncated to one decimal: 1,572,864 bytes
// gives 1 and 524,288*10/1,048,576 = 5, so "1.5 MB".
std::string sizeLabel(std::int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  if (bytes < 1024 * 1024) return std::to_string((bytes + 512) / 1024) + " KB";
  return std::to_string(bytes / (1024 * 1024)) + "." + std::to_string(bytes % (1024 * 1024) * 10 / (1024 * 1024)) +
         " MB";
}

// Without the workspace search: recent messages holding every word asked.
std::vector<FoundMessage> wordMatches(db::Connection& conn, const AnswerContext& context, const std::string& query,
                                      int limit) {
  std::vector<std::string> words;
  // The query goes through the topic tokenizer, so stop words, numbers and words under three
  // letters drop out. At most 20 words are kept, most repeated first, and no phrases are
  // requested.
  for (const auto& word : frequentTopics({query}, 20, 0).words) words.push_back(word.text);
  std::vector<FoundMessage> found;
  // A query made only of dropped words finds nothing, instead of matching every message.
  if (words.empty()) return found;
  // Scans up to 20000 readable messages, newest first. It keeps those whose folded text contains
  // every word as a substring, so "deploy" also matches "deployment".
  const auto texts = store::readableTextsSince(conn, context.scope, context.now - kFindSearchSpanMs, 20000);
  for (const auto* text : newestFirst(texts)) {
    const auto folded = chat_api::foldedPlainText(text->html);
    const bool all = std::all_of(words.begin(), words.end(),
                                 [&](const std::string& word) { return folded.find(word) != std::string::npos; });
    if (!all) continue;
    found.push_back({text->channelId, conversationLabel(text->channelName, text->isDm), text->messageId,
                     text->authorName, quoteOf(text->html), text->createdAt});
    if (static_cast<int>(found.size()) >= limit) break;
  }
  return found;
}

}  // namespace

// Tests each decision phrase with matchesKeyword and lists at most kFindMaxItems matches, newest
// first. The explanatory note is added just before the first match.
Answer decisions(db::Connection& conn, const AnswerContext& context) {
  static constexpr std::array kDecisionWords{"decided", "agreed", "we will", "decision", "decisions"};
  const auto texts = store::readableTextsSince(conn, context.scope, context.now - kAnswerWeekMs);
  AnswerBuilder answer("Decisions this week");
  std::size_t shown = 0;
  for (const auto* text : newestFirst(texts)) {
    const auto folded = chat_api::foldedPlainText(text->html);
    const bool decided = std::any_of(kDecisionWords.begin(), kDecisionWords.end(),
                                     [&](const char* word) { return chat_api::matchesKeyword(folded, word); });
    if (!decided) continue;
    if (shown == 0) answer.note("Messages of the last 7 days that record a decision, newest first.");
    answer.linked(text->authorName + ": \u201C" + quoteOf(text->html) + "\u201D", "Open message",
                  context.links.message(text->channelId, text->messageId))
        .context(conversationLabel(text->channelName, text->isDm) + " \u00B7 " + timeLabel(text->createdAt));
    // The pre-increment counts this item before the comparison, so the loop stops right after the
    // fifteenth match.
    if (++shown == kFindMaxItems) break;
  }
  if (shown == 0) answer.note("No decisions were recorded this week in the conversations you can read.");
  return std::move(answer).finish();
}

// Walks messages newest first and lists each distinct address once, at its newest message; seen
// also serves as the item count.
Answer sharedLinks(db::Connection& conn, const AnswerContext& context) {
  const auto texts = store::readableTextsSince(conn, context.scope, context.now - kAnswerWeekMs);
  AnswerBuilder answer("Links shared in the last 7 days");
  std::set<std::string> seen;
  for (const auto* text : newestFirst(texts)) {
    for (const auto& url : linksIn(text->html)) {
      // Once the cap is reached this breaks only the inner loop, but every later message's loop
      // breaks at once too, so nothing more is added.
      if (seen.size() == kFindMaxItems) break;
      // An address already listed from a newer message is skipped.
      if (!seen.insert(url).second) continue;
      if (seen.size() == 1) answer.note("Newest first, each link once.");
      answer.address(url, "Open message", context.links.message(text->channelId, text->messageId))
          .context(whereShared(text->authorName, text->channelName, text->isDm, text->createdAt));
    }
  }
  if (seen.empty()) answer.note("No links were shared in the last 7 days in the conversations you can read.");
  return std::move(answer).finish();
}

// The store call applies the limit itself, and the "Newest first" note relies on the order the
// store returns.
Answer recentFiles(db::Connection& conn, const AnswerContext& context) {
  const auto files = store::readableFilesSince(conn, context.scope, context.now - kAnswerWeekMs,
                                               static_cast<int>(kFindMaxItems));
  AnswerBuilder answer("Files shared this week");
  if (files.empty()) return std::move(answer.note("No files were shared this week in the conversations you can read.")).finish();
  answer.note("Newest first.");
  for (const auto& file : files) {
    // An empty uploader name is shown as "Someone".
    answer.linked(file.name + " (" + sizeLabel(file.size) + ")", "Open message",
                  context.links.message(file.channelId, file.messageId))
        .context(whereShared(file.uploaderName.empty() ? "Someone" : file.uploaderName, file.channelName, file.isDm,
                             file.createdAt));
  }
  return std::move(answer).finish();
}

// Uses the context's workspace search when one is set, and wordMatches otherwise. An empty query
// gets a help note and no search.
Answer searchResults(db::Connection& conn, const AnswerContext& context, const std::string& query) {
  AnswerBuilder answer("Search results");
  if (query.empty()) {
    return std::move(answer.note("Ask a question or choose one of the quick prompts; I answer from your workspace's own messages and files.")).finish();
  }
  const auto found = context.search ? context.search(conn, context.scope, query, kFindSearchLimit)
                                    : wordMatches(conn, context, query, kFindSearchLimit);
  if (found.empty()) {
    return std::move(answer.line("Nothing found for \u201C" + shortened(query, 80) + "\u201D in the conversations you can read.")).finish();
  }
  answer.line("Messages matching \u201C" + shortened(query, 80) + "\u201D:");
  for (const auto& hit : found) {
    answer.linked(hit.authorName + ": \u201C" + hit.snippet + "\u201D", "Open message",
                  context.links.message(hit.channelId, hit.messageId))
        .context(hit.where + " \u00B7 " + timeLabel(hit.createdAt));
  }
  return std::move(answer).finish();
}

}  // namespace corvane::assistant::parts
