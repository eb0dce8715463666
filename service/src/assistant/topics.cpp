/*
 * Counts the words and adjacent word pairs that recur in plain texts. Each text is split into
 * case-folded tokens, with empty tokens marking breaks. frequentTopics counts each non-empty token
 * as a word and two neighbouring, distinct tokens as a phrase. topCounts then keeps the most
 * frequent entries, with ties in alphabetical order.
 */
#include "assistant/topics.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string_view>

#include "chat_api/activity.hpp"

namespace corvane::assistant {

namespace {

// The set is built once on first use; std::less<> allows lookups without building a std::string.
const std::set<std::string, std::less<>>& topicStopWords() {
  static const std::set<std::string, std::less<>> words{
      "a", "about", "above", "after", "again", "all", "also", "am", "an", "and", "any", "anybody", "anyone",
      "are", "as", "at", "back", "be", "because", "been", "before", "being", "but", "by", "can", "could", "did",
      "do", "does", "doing", "don't", "down", "each", "else", "for", "from", "get", "got", "had", "has", "have",
      "having", "he", "her", "here", "hers", "him", "his", "how", "i", "i'll", "i'm", "i've", "if", "in", "into",
      "is", "it", "it's", "its", "just", "let", "let's", "like", "me", "more", "most", "my", "no", "not", "now",
      "of", "off", "on", "once", "one", "only", "or", "other", "our", "ours", "out", "over", "own", "please",
      "same", "she", "should", "so", "some", "someone", "such", "than", "thanks", "that", "that's", "the",
      "their", "them", "then", "there", "there's", "these", "they", "this", "those", "through", "to", "too",
      "under", "until", "up", "us", "very", "was", "we", "we'll", "we're", "were", "what", "when", "where",
      "which", "while", "who", "whom", "why", "will", "with", "would", "yes", "yet", "you", "you're", "your",
      "yours", "ok", "okay", "hi", "hey", "http", "https", "www", "com"};
  return words;
}

// Bytes of 0x80 and above count as word bytes, so multi-byte UTF-8 letters stay inside words;
// apostrophes count too, so "don't" is one token.
bool isTopicWordByte(unsigned char c) { return c >= 0x80 || std::isalnum(c) != 0 || c == '\''; }

// Words of one text in order; an empty entry marks a break (a stop word,
// an address or punctuation between sentences), so phrases never span it.
std::vector<std::string> topicTokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Mentions and addresses are skipped up to the next space and leave a break.
    if (c == '@' || text.substr(i, 7) == "http://" || text.substr(i, 8) == "https://") {
      while (i < text.size() && text[i] != ' ') ++i;
      tokens.emplace_back();
      continue;
    }
    if (!isTopicWordByte(c)) {
      // Spaces and hyphens separate words without a break, so "build-server" can form the phrase
      // "build server"; other punctuation, such as a period, breaks.
      if (c != ' ' && c != '-') tokens.emplace_back();
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && isTopicWordByte(static_cast<unsigned char>(text[end]))) ++end;
    std::string word = chat_api::foldCase(text.substr(i, end - i));
    i = end;
    while (!word.empty() && word.back() == '\'') word.pop_back();
    while (!word.empty() && word.front() == '\'') word.erase(word.begin());
    const bool numeric = std::all_of(word.begin(), word.end(), [](unsigned char d) { return std::isdigit(d) != 0; });
    // For example, "the", "42" and "ok" all become breaks, so in "deploy the release" no phrase
    // joins deploy and release.
    if (word.size() < 3 || numeric || isStopWord(word)) {
      tokens.emplace_back();
    } else {
      tokens.push_back(std::move(word));
    }
  }
  return tokens;
}

std::vector<TopicCount> topCounts(const std::map<std::string, int>& counts, std::size_t max, int atLeast) {
  std::vector<TopicCount> out;
  for (const auto& [text, count] : counts) {
    if (count >= atLeast) out.push_back({text, count});
  }
  // Entries arrive alphabetically from the map, and the stable sort keeps that order among equal
  // counts.
  std::stable_sort(out.begin(), out.end(), [](const TopicCount& a, const TopicCount& b) { return a.count > b.count; });
  if (out.size() > max) out.resize(max);
  return out;
}

}  // namespace

bool isStopWord(const std::string& folded) { return topicStopWords().count(folded) != 0; }

Topics frequentTopics(const std::vector<std::string>& plainTexts, std::size_t maxWords, std::size_t maxPhrases) {
  std::map<std::string, int> words;
  std::map<std::string, int> phrases;
  for (const auto& text : plainTexts) {
    const auto tokens = topicTokens(text);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].empty()) continue;
      ++words[tokens[i]];
      // A word repeated twice in a row does not form a phrase.
      if (i + 1 < tokens.size() && !tokens[i + 1].empty() && tokens[i] != tokens[i + 1]) {
        ++phrases[tokens[i] + " " + tokens[i + 1]];
      }
    }
  }
  // Words need one use and phrases two, so "release notes" seen only once is left out.
  return {topCounts(words, maxWords, 1), topCounts(phrases, maxPhrases, 2)};
}

}  // namespace corvane::assistant
