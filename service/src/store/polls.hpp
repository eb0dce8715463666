#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::store {

struct PollOption {
  std::string id;
  std::string label;
};

// Makes `messageId` (a stored message) a poll. Option ids must be unique.
void createPoll(db::Connection& conn, const std::string& messageId, const std::string& question,
                const std::vector<PollOption>& options);

// What a poll message shows: `blocks` (a title section, one section
// "poll_option_<id>" per option with its label line, a 10-cell bar
// "▓▓▓░░░░░░░ 30% (3 votes)" and a "poll_vote_<id>" button, then the total)
// and `pollData` ({question, options [{id, text, votes, voters}], totalVotes}).
struct PollView {
  nlohmann::json blocks;
  nlohmann::json pollData;
};

std::optional<PollView> pollView(db::Connection& conn, const std::string& messageId);

// Views of the polls among the channel's messages with seq in [fromSeq, toSeq].
std::map<std::string, PollView> pollViewsForSeqRange(db::Connection& conn, const std::string& channelId,
                                                     std::int64_t fromSeq, std::int64_t toSeq);

// The channel of a poll message that has not been deleted; none otherwise.
std::optional<std::string> pollChannel(db::Connection& conn, const std::string& messageId);

bool pollHasOption(db::Connection& conn, const std::string& messageId, const std::string& optionId);

enum class VoteResult { Cast, Moved, Withdrawn };

// One vote per user: a vote for another option moves it, a vote for the same
// option withdraws it.
VoteResult castVote(db::Connection& conn, const std::string& messageId, const std::string& optionId,
                    const std::string& userId, std::int64_t nowMs);

// The bar line of one option: ten cells, the share of votes rounded to whole
// cells, then "<percent>% (<n> vote|votes)".
std::string pollBarLine(std::int64_t votes, std::int64_t total);

}  // namespace corvane::store
