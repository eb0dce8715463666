/*
 * Declares the per-kind answer functions. Each reads through a database connection with the
 * asker's AnswerContext and returns a finished Answer, and searchResults alone also takes the
 * query text.
 */
#pragma once

// One function per kind of answer; answerFor picks among them.

#include "assistant/answers.hpp"

namespace corvane::assistant::parts {

Answer todaySummary(db::Connection& conn, const AnswerContext& context);
Answer unreadSummary(db::Connection& conn, const AnswerContext& context);
Answer mentions(db::Connection& conn, const AnswerContext& context);
Answer activeMembers(db::Connection& conn, const AnswerContext& context);
Answer trendingTopics(db::Connection& conn, const AnswerContext& context);
Answer channelStatistics(db::Connection& conn, const AnswerContext& context);
Answer decisions(db::Connection& conn, const AnswerContext& context);
Answer sharedLinks(db::Connection& conn, const AnswerContext& context);
Answer recentFiles(db::Connection& conn, const AnswerContext& context);
Answer searchResults(db::Connection& conn, const AnswerContext& context, const std::string& query);

// "3 messages", "1 message".
std::string counted(std::int64_t n, const char* one, const char* many);

// A week is 7 × 86,400,000 = 604,800,000 milliseconds.
inline constexpr std::int64_t kAnswerDayMs = 24LL * 60 * 60 * 1000;
inline constexpr std::int64_t kAnswerWeekMs = 7 * kAnswerDayMs;

}  // namespace corvane::assistant::parts
