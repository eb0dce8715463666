/*
 * Stores polls, reads them back as message content, and records votes. `createPoll` writes the
 * question and the ordered options. `pollView` reads these together with the votes in the order
 * they were cast, and `buildView` turns them into `blocks`: a question section, one section per
 * option with a bar and a Vote button, and a total line, along with the same data as `poll_data`.
 * `castVote` keeps at most one vote per user per poll, and each call switches it between cast,
 * moved and withdrawn.
 */
#include "store/polls.hpp"

namespace corvane::store {

using nlohmann::json;

namespace {

json mrkdwn(const std::string& text) { return {{"type", "mrkdwn"}, {"text", text}}; }

PollView buildView(const std::string& question, const json& options) {
  std::int64_t total = 0;
  // Votes for options that are not listed were skipped while reading, so the total is the sum over
  // the listed options.
  for (const auto& o : options) total += static_cast<std::int64_t>(o["votes"].size());
  json blocks = json::array();
  blocks.push_back({{"type", "section"}, {"block_id", "poll_question"}, {"text", mrkdwn("*" + question + "*")}});
  for (const auto& o : options) {
    const auto id = o["id"].get<std::string>();
    const auto votes = static_cast<std::int64_t>(o["votes"].size());
    // The option id is used in `block_id`, `action_id` and the button value, so clicking a button
    // names the option.
    blocks.push_back({
        {"type", "section"},
        {"block_id", "poll_option_" + id},
        {"text", mrkdwn(o["text"].get<std::string>() + "\n" + pollBarLine(votes, total))},
        {"accessory",
         {{"type", "button"},
          {"text", {{"type", "plain_text"}, {"text", "Vote"}}},
          {"action_id", "poll_vote_" + id},
          {"value", id}}},
    });
  }
  blocks.push_back({{"type", "context"},
                    {"elements", json::array({mrkdwn(std::to_string(total) + (total == 1 ? " vote" : " votes"))})}});
  // `options` keeps the `votes` and `voters` arrays in `poll_data`, next to the total.
  return PollView{std::move(blocks), {{"question", question}, {"options", options}, {"totalVotes", total}}};
}

}  // namespace

std::string pollBarLine(std::int64_t votes, std::int64_t total) {
  // Percent is rounded half up. With 1 of 3 votes it is (100 + 1) / 3 = 33, which fills (33 + 5) /
  // 10 = 3 of 10 cells. With 2 of 3 it is 67, which fills 7. A total of 0 gives 0% and an empty
  // bar. Rounded percents may not add up to 100.
  const std::int64_t percent = total > 0 ? (votes * 100 + total / 2) / total : 0;
  const std::int64_t filled = (percent + 5) / 10;
  std::string bar;
  for (int i = 0; i < 10; ++i) bar += i < filled ? "▓" : "░";
  return bar + " " + std::to_string(percent) + "% (" + std::to_string(votes) + (votes == 1 ? " vote)" : " votes)");
}

void createPoll(db::Connection& conn, const std::string& messageId, const std::string& question,
                const std::vector<PollOption>& options) {
  conn.prepare("INSERT INTO polls (message_id, question) VALUES (?, ?)").bindAll(messageId, question).run();
  int position = 0;
  // One statement is reused and reset for each option, and positions 0, 1, ... follow the vector
  // order that `pollView` reads back.
  auto st = conn.prepare("INSERT INTO poll_options (message_id, option_id, label, position) VALUES (?, ?, ?, ?)");
  for (const auto& o : options) {
    st.reset();
    st.bindAll(messageId, o.id, o.label, position++);
    st.run();
  }
}

std::optional<PollView> pollView(db::Connection& conn, const std::string& messageId) {
  auto q = conn.prepare("SELECT question FROM polls WHERE message_id = ?");
  q.bindAll(messageId);
  if (!q.step()) return std::nullopt;
  const std::string question = q.text(0);
  json options = json::array();
  std::map<std::string, std::size_t> index;
  auto o = conn.prepare("SELECT option_id, label FROM poll_options WHERE message_id = ? ORDER BY position");
  o.bindAll(messageId);
  while (o.step()) {
    // `index` maps an option id to its place in `options`, so each vote finds its option without a
    // search.
    index[o.text(0)] = options.size();
    options.push_back({{"id", o.text(0)}, {"text", o.text(1)}, {"votes", json::array()}, {"voters", json::array()}});
  }
  auto v = conn.prepare(
      "SELECT v.option_id, v.user_id, u.first_name, u.last_name FROM poll_votes v "
      "JOIN users u ON u.id = v.user_id WHERE v.message_id = ? ORDER BY v.voted_at, v.rowid");
  v.bindAll(messageId);
  while (v.step()) {
    auto it = index.find(v.text(0));
    // A vote for an option that is not in `poll_options` is ignored.
    if (it == index.end()) continue;
    auto& option = options[it->second];
    option["votes"].push_back(v.text(1));
    option["voters"].push_back({{"userId", v.text(1)}, {"firstName", v.text(2)}, {"lastName", v.text(3)}});
  }
  return buildView(question, options);
}

std::map<std::string, PollView> pollViewsForSeqRange(db::Connection& conn, const std::string& channelId,
                                                     std::int64_t fromSeq, std::int64_t toSeq) {
  // This query does not look at `deleted_at`, so polls of deleted messages in the range are also
  // built.
  auto st = conn.prepare(
      "SELECT p.message_id FROM polls p JOIN messages m ON m.id = p.message_id "
      "WHERE m.channel_id = ? AND m.seq BETWEEN ? AND ?");
  st.bindAll(channelId, fromSeq, toSeq);
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.text(0));
  std::map<std::string, PollView> out;
  for (const auto& id : ids) {
    // Every poll is read by a separate `pollView`, which runs three queries each time.
    if (auto view = pollView(conn, id)) out.emplace(id, std::move(*view));
  }
  return out;
}

std::optional<std::string> pollChannel(db::Connection& conn, const std::string& messageId) {
  auto st = conn.prepare(
      "SELECT m.channel_id FROM polls p JOIN messages m ON m.id = p.message_id "
      "WHERE p.message_id = ? AND m.deleted_at IS NULL");
  st.bindAll(messageId);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

bool pollHasOption(db::Connection& conn, const std::string& messageId, const std::string& optionId) {
  auto st = conn.prepare("SELECT 1 FROM poll_options WHERE message_id = ? AND option_id = ?");
  st.bindAll(messageId, optionId);
  return st.step();
}

VoteResult castVote(db::Connection& conn, const std::string& messageId, const std::string& optionId,
                    const std::string& userId, std::int64_t nowMs) {
  auto current = conn.prepare("SELECT option_id FROM poll_votes WHERE message_id = ? AND user_id = ?");
  current.bindAll(messageId, userId);
  if (current.step()) {
    // Voting again for the same option removes the vote. Choosing a different option moves the
    // vote and updates its time.
    if (current.text(0) == optionId) {
      conn.prepare("DELETE FROM poll_votes WHERE message_id = ? AND user_id = ?").bindAll(messageId, userId).run();
      return VoteResult::Withdrawn;
    }
    conn.prepare("UPDATE poll_votes SET option_id = ?, voted_at = ? WHERE message_id = ? AND user_id = ?")
        .bindAll(optionId, nowMs, messageId, userId)
        .run();
    return VoteResult::Moved;
  }
  // The option id is stored as given. `pollHasOption` is the lookup that checks it against the
  // poll's options.
  conn.prepare("INSERT INTO poll_votes (message_id, option_id, user_id, voted_at) VALUES (?, ?, ?, ?)")
      .bindAll(messageId, optionId, userId, nowMs)
      .run();
  return VoteResult::Cast;
}

}  // namespace corvane::store
