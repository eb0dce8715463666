#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace corvane::mail {

struct Mail {
  std::string to;
  std::string subject;
  std::string date;  // RFC 5322 date, UTC
  std::string body;  // plain text
  std::string file;  // file name inside the outbox
};

// Stands in for a mail relay: every mail becomes one file in a folder that a
// developer (or a test) reads. Files are "{millis}-{id}.eml", written to a
// temporary name first and renamed, so a reader never sees half a mail; mode
// 0600, since mails carry invitation links. Safe to use from any thread.
class Outbox {
 public:
  Outbox() = default;
  explicit Outbox(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }

  // Writes the mail and logs "mail to {address}: {subject}" (never the body).
  // Line breaks in the address or subject are flattened so they cannot add
  // headers. Throws std::runtime_error when the file cannot be written.
  void send(const std::string& to, const std::string& subject, const std::string& body) const;

  // The mails to `to` (all when empty), newest first.
  std::vector<Mail> list(const std::string& to = {}) const;

 private:
  std::filesystem::path folder_;
};

// Parses the text of one outbox file.
Mail parseMail(const std::string& text);

}  // namespace corvane::mail
