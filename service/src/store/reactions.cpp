/*
 * Stores reactions keyed by target, user and emoji, and reads them back as per-target lists of
 * {emoji, count, userIds}. Each read query orders its rows by reactions.id, so ReactionFolder sees
 * them in the order they were made; that order is what fixes both emoji order and user order. The
 * add and remove calls report through the connection's change count whether a row was written or
 * deleted.
 */
#include "store/reactions.hpp"

#include <vector>

namespace corvane::store {

using nlohmann::json;

namespace {

// Folds rows of (target, emoji, user) read in reaction order into one list
// per target; the first reaction with an emoji fixes its place.
class ReactionFolder {
 public:
  // A linear scan over the target's entries; lists stay short because each entry holds one emoji.
  // Example: (m1,👍,a), (m1,❤,b), (m1,👍,c) gives 👍 [a,c], then ❤ [b].
  void add(const std::string& target, const std::string& emoji, const std::string& user) {
    auto& list = lists_[target];
    for (auto& entry : list) {
      if (entry.emoji == emoji) {
        entry.users.push_back(user);
        return;
      }
    }
    list.push_back({emoji, {user}});
  }

  // Targets come out ordered by id because of the std::map; count is simply the number of users in
  // the entry.
  std::map<std::string, json> take() {
    std::map<std::string, json> out;
    for (auto& [target, list] : lists_) {
      // Only targets that had at least one row get a key, so targets without reactions stay
      // absent.
      auto& wire = out[target] = json::array();
      for (auto& entry : list) {
        wire.push_back({{"emoji", entry.emoji},
                        {"count", static_cast<std::int64_t>(entry.users.size())},
                        {"userIds", entry.users}});
      }
    }
    return out;
  }

 private:
  struct Entry {
    std::string emoji;
    std::vector<std::string> users;
  };
  std::map<std::string, std::vector<Entry>> lists_;
};

std::map<std::string, json> fold(db::Statement& st) {
  ReactionFolder folder;
  while (st.step()) folder.add(st.text(0), st.text(1), st.text(2));
  return folder.take();
}

}  // namespace

bool addReaction(db::Connection& conn, const ReactionKey& key, std::int64_t nowMs) {
  conn.prepare(
          "INSERT OR IGNORE INTO reactions (channel_id, target_id, user_id, emoji, created_at) "
          "VALUES (?, ?, ?, ?, ?)")
      .bindAll(key.channelId, key.targetId, key.userId, key.emoji, nowMs)
      .run();
  // INSERT OR IGNORE writes nothing for a row already present, so a repeated add reports false.
  return conn.changes() > 0;
}

bool removeReaction(db::Connection& conn, const ReactionKey& key) {
  // The channel id is not part of the match; target, user and emoji select the row.
  conn.prepare("DELETE FROM reactions WHERE target_id = ? AND user_id = ? AND emoji = ?")
      .bindAll(key.targetId, key.userId, key.emoji)
      .run();
  return conn.changes() > 0;
}

json reactionsOf(db::Connection& conn, const std::string& targetId) {
  auto st = conn.prepare(
      "SELECT target_id, emoji, user_id FROM reactions WHERE target_id = ? ORDER BY id");
  st.bindAll(targetId);
  auto lists = fold(st);
  auto it = lists.find(targetId);
  // A target without reactions gets an empty array rather than a missing value.
  return it == lists.end() ? json::array() : it->second;
}

std::map<std::string, json> reactionsForSeqRange(db::Connection& conn, const std::string& channelId,
                                                 std::int64_t fromSeq, std::int64_t toSeq) {
  // ?1 filters both the reaction's and the message's channel; the seq bounds are inclusive.
  auto st = conn.prepare(
      "SELECT r.target_id, r.emoji, r.user_id FROM reactions r "
      "JOIN messages m ON m.id = r.target_id "
      "WHERE r.channel_id = ?1 AND m.channel_id = ?1 AND m.seq BETWEEN ?2 AND ?3 ORDER BY r.id");
  st.bindAll(channelId, fromSeq, toSeq);
  return fold(st);
}

std::map<std::string, json> reactionsForReplies(db::Connection& conn,
                                                const std::string& parentMessageId) {
  // Reactions are found through thread_replies, so only replies of this parent appear, keyed by
  // reply id.
  auto st = conn.prepare(
      "SELECT r.target_id, r.emoji, r.user_id FROM reactions r "
      "JOIN thread_replies t ON t.id = r.target_id "
      "WHERE t.parent_message_id = ? ORDER BY r.id");
  st.bindAll(parentMessageId);
  return fold(st);
}

}  // namespace corvane::store
