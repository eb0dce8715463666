#pragma once

#include <string>
#include <utility>
#include <vector>

namespace corvane::assistant {

struct TopicCount {
  std::string text;
  int count = 0;
};

struct Topics {
  std::vector<TopicCount> words;    // most frequent first, ties alphabetical
  std::vector<TopicCount> phrases;  // two-word phrases seen at least twice
};

// The most frequent words and two-word phrases of plain texts, leaving out
// stop words, numbers, addresses and mentions.
Topics frequentTopics(const std::vector<std::string>& plainTexts, std::size_t maxWords, std::size_t maxPhrases);

// Whether a folded word is one of the common words left out of topics.
bool isStopWord(const std::string& folded);

}  // namespace corvane::assistant
