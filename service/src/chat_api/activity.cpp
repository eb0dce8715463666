/*
 * Derives activity entries (mentions, broadcasts, thread replies, keyword hits and reactions) from
 * stored texts by scanning their HTML with small hand-written helpers. recordTextActivity gathers
 * candidates from mention spans, the channel's readers, thread followers and the organization's
 * keywords, keeps the strongest rank per user and inserts one entry for each;
 * recordReactionActivity writes one entry for the reacted-to item's author. tagEnd finds where
 * tags end, attributesOf and decodeEntities read mention spans, and foldedPlainText and plainText
 * strip tags for matching and for display. Entries go only to readers of the channel, never to the
 * person who acted.
 */
#include "chat_api/activity.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>

#include "store/activity.hpp"

namespace corvane::chat_api {

namespace {

// Strongest first: a person gets the entry of the lowest rank that applies.
enum class Rank { Mention, Channel, Here, ThreadReply, Keyword };

// Maps each rank to the kind stored with the entry; the final return is reached only for a value
// outside the enum.
const char* kindName(Rank rank) {
  switch (rank) {
    case Rank::Mention: return "mention";
    case Rank::Channel: return "channel_mention";
    case Rank::Here: return "here_mention";
    case Rank::ThreadReply: return "thread_reply";
    case Rank::Keyword: return "keyword";
  }
  return "mention";
}

// ASCII whitespace only, the same six characters std::isspace accepts in the C locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool isWordByte(unsigned char c) {
  // Bytes of multi-byte UTF-8 characters count as letters, so "café" stays one word.
  return std::isalnum(c) != 0 || c == '_' || c >= 0x80;
}

// Writes cp as UTF-8 and silently drops zero, surrogates and values above U+10FFFF; cp 0xE9
// becomes the two bytes 0xC3 0xA9.
void appendCodePoint(std::string& out, unsigned long cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The few entities an editor writes, plus numeric ones; anything else stays as written.
std::string decodeEntities(std::string_view text) {
  // Names are matched with their case, so "&AMP;" is left as written.
  static const std::map<std::string_view, std::string_view> kNamed{
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    auto semi = text.find(';', i + 1);
    // With no ';' within ten bytes of the '&', the '&' is kept and scanning goes on with the next
    // byte, so "AT&T" is unchanged.
    if (semi == std::string_view::npos || semi - i > 10) {
      out += '&';
      continue;
    }
    auto name = text.substr(i + 1, semi - i - 1);
    if (auto it = kNamed.find(name); it != kNamed.end()) {
      out += it->second;
      i = semi;
    } else if (name.size() > 1 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      // The digits after "#" or "#x": "&#x41;" gives "41" read in base 16, 65.
      auto digits = std::string(name.substr(hex ? 2 : 1));
      char* end = nullptr;
      unsigned long cp = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
      // Anything left after the digits, as in "&#12a;", or no digits at all, as in "&#x;", keeps
      // the text as written.
      if (digits.empty() || end == nullptr || *end != '\0') {
        out += '&';
        continue;
      }
      // The entity is consumed even when appendCodePoint drops its value, so "&#0;" vanishes from
      // the text.
      appendCodePoint(out, cp);
      i = semi;
    } else {
      // An unknown name keeps its '&', and the rest of the entity is copied as plain text on the
      // following passes.
      out += '&';
    }
  }
  return out;
}

// One HTML tag from "<" at `start`; returns the index after its ">" (quotes
// respected) or npos when it never closes.
std::size_t tagEnd(std::string_view html, std::size_t start) {
  char quote = 0;
  // Starts after the '<'; a '>' inside single or double quotes does not end the tag, and an
  // unclosed quote runs to the end and gives npos.
  for (std::size_t i = start + 1; i < html.size(); ++i) {
    char c = html[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Attributes of a start tag's text (between "<name" and ">").
std::map<std::string, std::string> attributesOf(std::string_view tag) {
  std::map<std::string, std::string> attrs;
  std::size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && (isSpace(tag[i]) || tag[i] == '/')) ++i;
    std::size_t nameStart = i;
    while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '=' && tag[i] != '/') ++i;
    // Attribute names are lower-cased for lookup; values keep their case.
    std::string name = foldCase(tag.substr(nameStart, i - nameStart));
    while (i < tag.size() && isSpace(tag[i])) ++i;
    std::string value;
    if (i < tag.size() && tag[i] == '=') {
      ++i;
      while (i < tag.size() && isSpace(tag[i])) ++i;
      if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
        char quote = tag[i++];
        auto close = tag.find(quote, i);
        // An unclosed quote takes the rest of the tag as the value, and i then lands past the end,
        // which ends the loop.
        if (close == std::string_view::npos) close = tag.size();
        value = decodeEntities(tag.substr(i, close - i));
        i = close + 1;
      } else {
        std::size_t valueStart = i;
        while (i < tag.size() && !isSpace(tag[i])) ++i;
        value = decodeEntities(tag.substr(valueStart, i - valueStart));
      }
    }
    // emplace keeps the first of repeated attributes; a name without '=' maps to an empty value.
    if (!name.empty()) attrs.emplace(std::move(name), std::move(value));
    if (i == nameStart) ++i;  // never stall on a stray character
  }
  return attrs;
}

}  // namespace

// Lower-cases ASCII letters only; bytes from 0x80 up pass unchanged, so accented letters keep
// their case.
std::string foldCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c < 0x80 ? std::tolower(c) : c); });
  return out;
}

MentionTargets mentionTargets(std::string_view html) {
  MentionTargets targets;
  for (std::size_t i = html.find('<'); i != std::string_view::npos; i = html.find('<', i)) {
    auto end = tagEnd(html, i);
    if (end == std::string_view::npos) break;
    // The text between '<' and '>', both removed: for <span data-type="mention"> it is span
    // data-type="mention".
    auto inner = html.substr(i + 1, end - i - 2);
    i = end;
    // Only span start tags count: "span" in any case followed by nothing, whitespace or '/';
    // "spanx" and "/span" are skipped.
    if (inner.size() < 4 || foldCase(inner.substr(0, 4)) != "span") continue;
    if (inner.size() > 4 && !isSpace(inner[4]) && inner[4] != '/') continue;
    auto attrs = attributesOf(inner.substr(4));
    // operator[] adds an empty entry for a missing key, which fails the comparison, so spans
    // without this attribute are skipped.
    if (attrs["data-type"] != "mention") continue;
    const auto& id = attrs["data-id"];
    // Broadcast ids only set flags; other non-empty ids are kept once each, in first-seen order.
    if (id == "broadcast:channel") {
      targets.channel = true;
    } else if (id == "broadcast:here") {
      targets.here = true;
    } else if (!id.empty() && std::find(targets.userIds.begin(), targets.userIds.end(), id) == targets.userIds.end()) {
      targets.userIds.push_back(id);
    }
  }
  return targets;
}

std::string foldedPlainText(std::string_view html) {
  std::string text;
  text.reserve(html.size());
  std::size_t i = 0;
  while (i < html.size()) {
    if (html[i] == '<') {
      auto end = tagEnd(html, i);
      // An unclosed '<' ends the scan, dropping it and everything after.
      if (end == std::string_view::npos) break;
      text += ' ';  // "<p>a</p><p>b</p>" is two words
      i = end;
    } else {
      text += html[i++];
    }
  }
  // Runs of spaces become one, so a keyword of two words matches across lines.
  std::string folded;
  // Entities are decoded after tags are removed, so an encoded "&lt;b&gt;" stays as the text "<b>"
  // instead of being stripped.
  for (char c : foldCase(decodeEntities(text))) {
    bool space = isSpace(c);
    // Leading whitespace is dropped but one trailing space can remain: "<p>Hi</p>" becomes "hi ".
    if (space && (folded.empty() || folded.back() == ' ')) continue;
    folded += space ? ' ' : c;
  }
  return folded;
}

std::string plainText(std::string_view html) {
  // Block tags become a space and other tags vanish, so "a<b>b</b>" reads "ab" while "a<br>b"
  // reads "a b".
  static const std::set<std::string, std::less<>> kBlocks{
      "p", "br", "div", "li", "ul", "ol", "blockquote", "pre", "h1", "h2", "h3", "h4", "h5", "h6", "tr", "td", "th", "hr"};
  std::string text;
  text.reserve(html.size());
  std::size_t i = 0;
  while (i < html.size()) {
    if (html[i] != '<') {
      text += html[i++];
      continue;
    }
    auto end = tagEnd(html, i);
    if (end == std::string_view::npos) break;
    auto name = html.substr(i + 1, end - i - 2);
    // Closing tags are named like opening ones, so "</p>" also adds a space.
    if (!name.empty() && name.front() == '/') name.remove_prefix(1);
    std::size_t n = 0;
    while (n < name.size() && std::isalnum(static_cast<unsigned char>(name[n])) != 0) ++n;
    if (kBlocks.count(foldCase(name.substr(0, n))) != 0) text += ' ';
    i = end;
  }
  std::string out;
  for (char c : decodeEntities(text)) {
    bool space = isSpace(c);
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  // Unlike foldedPlainText, case is kept and the trailing space is removed.
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool matchesKeyword(std::string_view folded, std::string_view keyword) {
  if (keyword.empty()) return false;
  // Every occurrence is tried in turn, overlapping ones included, until one sits on word
  // boundaries.
  for (auto at = folded.find(keyword); at != std::string_view::npos; at = folded.find(keyword, at + 1)) {
    // A boundary is required only where the keyword itself starts or ends with a word byte: "cat"
    // fails inside "concat" and "cats" but matches in "cat.".
    bool startsWord = at == 0 || !isWordByte(static_cast<unsigned char>(folded[at - 1])) ||
                      !isWordByte(static_cast<unsigned char>(keyword.front()));
    auto after = at + keyword.size();
    bool endsWord = after == folded.size() || !isWordByte(static_cast<unsigned char>(folded[after])) ||
                    !isWordByte(static_cast<unsigned char>(keyword.back()));
    if (startsWord && endsWord) return true;
  }
  return false;
}

void recordTextActivity(db::Connection& conn, const StoredText& text, const OnlineCheck& isOnline) {
  auto readers = store::channelReaders(conn, text.channelId);
  // When channelReaders returns nothing, no entries are written.
  if (!readers) return;
  std::map<std::string, Rank> best;
  // offer drops the actor and anyone who is not a reader of the channel, then keeps the lowest
  // Rank each user is offered.
  auto offer = [&](const std::string& userId, Rank rank) {
    if (userId == text.actorUserId) return;
    if (std::find(readers->userIds.begin(), readers->userIds.end(), userId) == readers->userIds.end()) return;
    auto [it, added] = best.emplace(userId, rank);
    // A user offered Keyword and then Mention ends with Mention, since Mention is the lower rank.
    if (!added && rank < it->second) it->second = rank;
  };

  auto mentions = mentionTargets(text.html);
  for (const auto& id : mentions.userIds) offer(id, Rank::Mention);
  for (const auto& id : readers->userIds) {
    if (mentions.channel) offer(id, Rank::Channel);
    // A here broadcast reaches only readers isOnline reports as online; with an empty isOnline it
    // reaches nobody.
    if (mentions.here && isOnline && isOnline(id)) offer(id, Rank::Here);
  }
  // Thread followers are offered only for thread replies that carry a thread id.
  if (text.sourceType == "thread_reply" && text.threadId) {
    for (const auto& id : store::threadFollowers(conn, *text.threadId, text.sourceId)) offer(id, Rank::ThreadReply);
  }
  // Keywords cover the whole organization, but offer still drops users who cannot read this
  // channel; the text is folded only when there is at least one keyword.
  auto keywords = store::keywordsIn(conn, readers->orgId);
  if (!keywords.empty()) {
    auto plain = foldedPlainText(text.html);
    for (const auto& k : keywords) {
      if (matchesKeyword(plain, k.folded)) offer(k.userId, Rank::Keyword);
    }
  }

  // One entry per user; best is a std::map, so entries are inserted in user-id order.
  for (const auto& [userId, rank] : best) {
    // The last field, "text:" plus source type and id, is the same for every user notified about
    // one text.
    store::insertActivity(conn, {readers->orgId, userId, kindName(rank), text.sourceType, text.sourceId,
                                 text.channelId, text.messageId, text.threadId, text.actorUserId, std::nullopt,
                                 text.occurredAt, "text:" + text.sourceType + ":" + text.sourceId});
  }
}

void recordReactionActivity(db::Connection& conn, const AddedReaction& reaction) {
  // Only the author of the reacted-to item gets an entry, and not when they reacted to their own
  // item.
  auto author = store::sourceAuthor(conn, reaction.sourceType, reaction.sourceId);
  if (!author || *author == reaction.actorUserId) return;
  auto readers = store::channelReaders(conn, reaction.channelId);
  // The author must also be among the channel's readers, or nothing is written.
  if (!readers ||
      std::find(readers->userIds.begin(), readers->userIds.end(), *author) == readers->userIds.end()) {
    return;
  }
  // The last field joins source, actor and emoji, so the same person adding a second emoji to one
  // item produces a different value.
  store::insertActivity(conn, {readers->orgId, *author, "reaction", reaction.sourceType, reaction.sourceId,
                               reaction.channelId, reaction.messageId, reaction.threadId, reaction.actorUserId,
                               reaction.emoji, reaction.occurredAt,
                               "reaction:" + reaction.sourceId + ":" + reaction.actorUserId + ":" + reaction.emoji});
}

}  // namespace corvane::chat_api
