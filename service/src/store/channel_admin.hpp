#pragma once

// Creating, changing and removing channels and direct messages, and their
// member lists. Call inside a transaction where several of them must agree
// (a name check and the insert that relies on it).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::store {

struct NewChannel {
  std::string orgId;
  std::string name;
  std::optional<std::string> description;
  bool isPublic = true;
  std::string createdBy;
};

// Whether a channel other than `exceptId` in `orgId` already carries `name`,
// ignoring letter case. Direct messages do not count: their names are ours.
bool channelNameTaken(db::Connection& conn, const std::string& orgId, const std::string& name,
                      const std::string& exceptId = {});

// Inserts the channel with its creator as its first member; returns its id.
std::string insertChannel(db::Connection& conn, const NewChannel& channel, std::int64_t now);

void renameChannel(db::Connection& conn, const std::string& channelId, const std::string& name);
void describeChannel(db::Connection& conn, const std::string& channelId,
                     const std::optional<std::string>& description);

// Removes the channel; its messages, replies, reactions, pins, bookmarks and
// activity entries go with it.
void deleteChannel(db::Connection& conn, const std::string& channelId);

std::optional<std::string> channelCreator(db::Connection& conn, const std::string& channelId);

bool isChannelMember(db::Connection& conn, const std::string& channelId, const std::string& userId);
void addChannelMember(db::Connection& conn, const std::string& channelId, const std::string& userId,
                      std::int64_t now);

// Members as the interface lists them ({id, first_name, last_name, email}):
// a public channel's are its workspace's members, a private channel's or a
// direct message's only its own, in the order they joined.
nlohmann::json channelMemberList(db::Connection& conn, const std::string& channelId, const std::string& orgId,
                                 bool isPublic);

// Who may read the channel, for telling them about a change.
std::vector<std::string> channelReaders(db::Connection& conn, const std::string& channelId,
                                        const std::string& orgId, bool isPublic);

// The direct message of the two users in `orgId`, if there is one.
std::optional<std::string> findDirectMessage(db::Connection& conn, const std::string& orgId,
                                             const std::string& userA, const std::string& userB);
std::string insertDirectMessage(db::Connection& conn, const std::string& orgId, const std::string& creator,
                                const std::string& other, std::int64_t now);

}  // namespace corvane::store
