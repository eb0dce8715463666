#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::store {

struct Member {
  std::string userId;
  std::string email;
  std::string firstName;
  std::string lastName;
  std::string role;  // "owner", "admin" or "member"
  std::int64_t joinedAt = 0;
};

// In the order they joined.
std::vector<Member> membersOf(db::Connection& conn, const std::string& orgId);
std::optional<Member> findMember(db::Connection& conn, const std::string& orgId, const std::string& userId);
std::vector<std::string> managersOf(db::Connection& conn, const std::string& orgId);  // e-mails
int ownerCount(db::Connection& conn, const std::string& orgId);

void addMember(db::Connection& conn, const std::string& orgId, const std::string& userId, const std::string& role,
               std::int64_t now);
void setMemberRole(db::Connection& conn, const std::string& orgId, const std::string& userId,
                   const std::string& role);
// Drops the membership together with what only a member may keep: their
// places in the organization's private channels and their status there.
// Call inside a transaction.
void removeMember(db::Connection& conn, const std::string& orgId, const std::string& userId);

// The first ready organization the user belongs to (in joining order), other
// than `excluding`.
std::optional<std::string> firstReadyOrgOf(db::Connection& conn, const std::string& userId,
                                           const std::string& excluding);

}  // namespace corvane::store
