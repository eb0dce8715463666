/*
 * Stores outgoing mails as files and reads them back. send builds a plain-text message with To,
 * Subject and Date headers. It writes the message to a hidden temporary file, flushes it to disk
 * and renames it into place. list reads every visible .eml file, parses it with parseMail, filters
 * by recipient and sorts newest first by the time and the rest of the name. Each name combines the
 * send time, a counter for the whole process and part of a new id, so mails sent in the same
 * millisecond still get distinct, ordered names.
 */
#include "mail/outbox.hpp"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "util/ids.hpp"

namespace corvane::mail {

namespace fs = std::filesystem;

namespace {

// Replaces every CR and LF with a space, so "a\r\nBcc: b" stays on one header line.
std::string oneLine(std::string text) {
  for (auto& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

// Formats UTC time from milliseconds and drops the part below one second; 0 gives "Thu, 01 Jan
// 1970 00:00:00 +0000".
std::string rfc5322Date(std::int64_t millis) {
  std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  std::array<char, 64> out{};
  auto n = std::strftime(out.data(), out.size(), "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return std::string(out.data(), n);
}

// Orders mails written within the same millisecond by this process.
std::string sequenceText() {
  // Starts at 1 and is shared by all threads through the atomic. The value is padded to ten digits
  // so that names sort correctly as text: 7 becomes "0000000007", which sorts before "0000000012".
  static std::atomic<std::uint64_t> sequence{0};
  auto n = ++sequence;
  std::string digits = std::to_string(n);
  return std::string(digits.size() < 10 ? 10 - digits.size() : 0, '0') + digits;
}

void writeAll(int fd, const std::string& text, const fs::path& file) {
  std::size_t done = 0;
  while (done < text.size()) {
    // write may write fewer bytes than asked, so the loop continues from `done`. A result of zero
    // or less throws.
    auto n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) throw std::runtime_error("cannot write mail file " + file.string());
    done += static_cast<std::size_t>(n);
  }
}

struct SortKey {
  std::int64_t millis = 0;
  std::string rest;
};

// The text before the first '-' is read as milliseconds, and an unparsable value becomes 0 so that
// file sorts as oldest. `rest` is the text after the dash, or the whole name if there is no dash,
// and breaks ties within one millisecond.
SortKey sortKey(const std::string& name) {
  SortKey key;
  auto dash = name.find('-');
  try {
    key.millis = std::stoll(name.substr(0, dash));
  } catch (const std::exception&) {
    key.millis = 0;
  }
  key.rest = dash == std::string::npos ? name : name.substr(dash + 1);
  return key;
}

}  // namespace

Outbox::Outbox(fs::path folder) : folder_(std::move(folder)) {
  fs::create_directories(folder_);
  // Sets the mode to owner-only access even if the folder already existed.
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
}

void Outbox::send(const std::string& to, const std::string& subject, const std::string& body) const {
  // A default-constructed Outbox has an empty folder and refuses to send.
  if (folder_.empty()) throw std::runtime_error("mail outbox is not configured");
  auto millis = util::nowMillis();
  auto address = oneLine(to);
  auto title = oneLine(subject);
  std::string text = "To: " + address + "\r\nSubject: " + title + "\r\nDate: " + rfc5322Date(millis) +
                     "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body;
  // Makes sure the file ends with a line break; a body "hi" becomes "hi\r\n".
  if (text.back() != '\n') text += "\r\n";

  // Gives "{millis}-0000000003" followed by the first eight characters of a new id and ".eml".
  auto name = std::to_string(millis) + "-" + sequenceText() + util::newId().substr(0, 8) + ".eml";
  auto temp = folder_ / ("." + name + ".tmp");
  // O_EXCL makes the open fail instead of overwriting an existing file. Mode 0600 applies from the
  // moment the file is created.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create mail file " + temp.string());
  try {
    writeAll(fd, text, temp);
    // The data is flushed before the rename so it is on disk before the final name appears. On
    // failure, the temporary file is removed and the error is rethrown.
    if (::fsync(fd) != 0) throw std::runtime_error("cannot flush mail file " + temp.string());
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  ::close(fd);
  std::error_code ec;
  // A rename within one folder happens in a single step, so list never sees a partial .eml. If the
  // rename fails, the temporary file is removed.
  fs::rename(temp, folder_ / name, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw std::runtime_error("cannot store mail file " + name);
  }
  spdlog::info("mail to {}: {}", address, title);
}

std::vector<Mail> Outbox::list(const std::string& to) const {
  std::vector<std::pair<SortKey, Mail>> found;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list instead of throwing.
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    auto name = entry.path().filename().string();
    // Names that start with '.' are skipped, which hides temporary files still being written.
    if (name.empty() || name.front() == '.' || entry.path().extension() != ".eml") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto mail = parseMail(ss.str());
    // The parsed To header is compared exactly, as send flattened it.
    if (!to.empty() && mail.to != to) continue;
    mail.file = name;
    found.emplace_back(sortKey(name), std::move(mail));
  }
  // Newer times come first. Within one millisecond, the name with the higher counter comes first,
  // because it was written later in this process.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.first.millis != b.first.millis) return a.first.millis > b.first.millis;
    return a.first.rest > b.first.rest;
  });
  std::vector<Mail> out;
  out.reserve(found.size());
  for (auto& [key, mail] : found) out.push_back(std::move(mail));
  return out;
}

// Reads "Name: value" lines up to the first empty line and keeps only To, Subject and Date, with
// the last occurrence winning. Lines without ": " are ignored. If there is no empty line, the body
// stays empty.
Mail parseMail(const std::string& text) {
  Mail mail;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    if (end == pos) {
      pos = end + 2;
      break;
    }
    auto line = text.substr(pos, end - pos);
    auto colon = line.find(": ");
    if (colon != std::string::npos) {
      auto name = line.substr(0, colon);
      auto value = line.substr(colon + 2);
      if (name == "To") mail.to = value;
      if (name == "Subject") mail.subject = value;
      if (name == "Date") mail.date = value;
    }
    pos = end + 2;
  }
  if (pos < text.size()) mail.body = text.substr(pos);
  return mail;
}

}  // namespace corvane::mail
