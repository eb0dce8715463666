/*
 * Seeds the engineering channel with a fixed set of showcase messages for rendering: inline and
 * block code, a list with a link and a mention, image, audio and PDF attachments, and two bot
 * messages with block cards. showcase() builds the list in display order. seedDemoRendering
 * inserts each missing message in one transaction, seven minutes apart, starting three hours
 * before the channel's newest message. It writes attachment bytes under cdnDir, records them as
 * files linked to their message, and then moves read markers forward for members who had read the
 * whole channel.
 */
#include "seed/demo_rendering.hpp"

#include <spdlog/spdlog.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "seed/demo.hpp"
#include "seed/demo_rendering_media.hpp"
#include "seed/demo_time.hpp"
#include "store/uploads.hpp"
#include "util/ids.hpp"

namespace corvane::seed {

namespace {

using namespace demo_ids;
using nlohmann::json;

struct ShowcaseFile {
  const char* id;
  const char* name;
  const char* extension;
  const char* contentType;
  std::string bytes;
};

// One showcase message. files become file rows in list order, and blocks, when set, is stored as
// its JSON text.
struct ShowcaseMessage {
  const char* id;
  const char* author;  // nullptr: the GitHub app
  std::string text;
  std::vector<ShowcaseFile> files;
  std::optional<json> blocks;
};

// Code as the editor stores it: the text of a <code> element.
std::string escapedCodeText(const std::string& code) {
  // Escapes only <, > and &, and keeps quotes. For example, "a < b && c" becomes "a &lt; b
  // &amp;&amp; c".
  std::string out;
  for (char c : code) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

// Builds the mention span for a user id and display label; the label is inserted as given, without
// escaping.
std::string showcaseMention(const char* userId, const char* label) {
  return std::string("<span class=\"mention\" data-type=\"mention\" data-id=\"") + userId + "\" data-label=\"" +
         label + "\" data-mention-suggestion-char=\"@\">@" + label + "</span>";
}

// An onboarding screen mock-up: header bar, a card of text lines, a button and
// the step dots, in the step's own accent colour.
std::string onboardingScreen(int step, std::uint32_t accent) {
  // A 240 by 180 canvas; all coordinates below are in its pixels.
  media::Raster screen(240, 180, 0xF4F5F7);
  screen.fillRect(0, 0, 240, 28, accent);
  screen.fillRect(12, 10, 60, 8, 0xFFFFFF);
  screen.fillRect(30, 44, 180, 96, 0xFFFFFF);
  screen.fillCircle(62, 78, 18, accent);
  // Three text lines, 12 px apart, each 22 px shorter than the last: widths 100, 78 and 56.
  for (int line = 0; line < 3; ++line) screen.fillRect(92, 64 + line * 12, 100 - line * 22, 6, 0xC9CDD4);
  screen.fillRect(92, 114, 70, 16, accent);
  for (int dot = 0; dot < 3; ++dot) {
    // Dots up to and including the current step take the accent colour, so step 0 fills one dot
    // and step 2 fills all three.
    screen.fillCircle(104 + dot * 16, 160, 4, dot <= step ? accent : 0xC9CDD4);
  }
  return media::encodePng(screen);
}

// Drawn here, but written to kAvatarKey only when the pull-request card message is inserted.
std::string reviewerAvatar() {
  media::Raster avatar(64, 64, 0xFFFFFF);
  avatar.fillCircle(32, 32, 31, 0x24292F);
  avatar.fillCircle(32, 26, 11, 0xF0F3F6);
  avatar.fillRect(16, 42, 32, 10, 0xF0F3F6);
  return media::encodePng(avatar);
}

// A fixed storage key, so the card's image URL can be built before the file exists.
constexpr const char* kAvatarKey = "uploads/0d000000-0000-4000-a203-700000000090.png";

// The card's block list as stored on the message. avatarUrl goes into the context image, so it
// must point at the file written under kAvatarKey.
json pullRequestCard(const std::string& avatarUrl) {
  auto mrkdwn = [](const std::string& text) { return json{{"type", "mrkdwn"}, {"text", text}}; };
  return json::array({
      {{"type", "header"}, {"text", {{"type", "plain_text"}, {"text", "GitHub"}}}},
      {{"type", "section"}, {"text", mrkdwn("*Pull request #42 opened:* Cap the retry delay")}},
      {{"type", "section"},
       {"fields", json::array({mrkdwn("*Repository*\nada-lovelace/corvane-web"), mrkdwn("*Branch*\n`fix/retry-cap`"),
                               mrkdwn("*Author*\nlinus-t"), mrkdwn("*Changes*\n+24 −6 in 3 files")})}},
      {{"type", "actions"},
       {"elements", json::array({{{"type", "button"},
                                  {"text", {{"type", "plain_text"}, {"text", "View pull request"}}},
                                  {"url", "https://github.com/ada-lovelace/corvane-web/pull/42"},
                                  {"style", "primary"}}})}},
      {{"type", "context"},
       {"elements", json::array({{{"type", "image"}, {"image_url", avatarUrl}, {"alt_text", "linus-t"}},
                                 mrkdwn("linus-t opened this pull request")})}},
  });
}

// A card whose select offers two reviewers; its action_id and option values are fixed strings.
json reviewerCard() {
  auto option = [](const char* label, const char* value) {
    return json{{"text", {{"type", "plain_text"}, {"text", label}}}, {"value", value}};
  };
  return json::array({
      {{"type", "header"}, {"text", {{"type", "plain_text"}, {"text", "GitHub"}}}},
      {{"type", "section"}, {"text", {{"type", "mrkdwn"}, {"text", "Review requested on *#42 Cap the retry delay*"}}}},
      {{"type", "section"},
       {"text", {{"type", "mrkdwn"}, {"text", "Who should review it?"}}},
       {"accessory",
        {{"type", "static_select"},
         {"action_id", "choose_reviewer"},
         {"placeholder", {{"type", "plain_text"}, {"text", "Choose a reviewer"}}},
         {"options", json::array({option("Grace Hopper", "grace"), option("Margaret Hamilton", "margaret")})}}}},
  });
}

// The list index decides each message's time, so this order is also the display order. publicUrl
// is used only for the avatar URL in the pull-request card.
std::vector<ShowcaseMessage> showcase(const std::string& publicUrl) {
  const std::string python =
      "def retry_delay(attempt: int, base: float = 0.5, cap: float = 30.0) -> float:\n"
      "    \"\"\"Exponential backoff with a ceiling.\"\"\"\n"
      "    return min(cap, base * 2 ** attempt)\n"
      "\n"
      "\n"
      "for attempt in range(5):\n"
      "    print(f\"attempt {attempt}: wait {retry_delay(attempt):.1f}s\")";
  const std::string typescript =
      "export function retryDelay(attempt: number, capMs = 30_000): number {\n"
      "  const jitter = Math.random() * 250;\n"
      "  return Math.min(capMs, 500 * 2 ** attempt) + jitter;\n"
      "}\n"
      "\n"
      "const delays: number[] = [0, 1, 2, 3].map((n) => retryDelay(n));";
  const std::string logLines =
      "{\n"
      "  \"level\": \"warn\",\n"
      "  \"message\": \"retrying request\",\n"
      "  \"attempt\": 7,\n"
      "  \"delayMs\": 64000\n"
      "}";
  std::vector<ShowcaseMessage> all;
  all.push_back({"0d000000-0000-4000-9203-700000000001", kGrace,
                 "<p>Before Friday's release: ``retryDelay`` in <code>api/client.ts</code> doubles without a cap, "
                 "so a flaky network can wait for minutes.</p>",
                 {}, std::nullopt});
  // Code bodies go through escapedCodeText, so comparisons and arrows in the code show as text.
  all.push_back({kRenderingCodeMessage, kLinus,
                 "<p>Here is the backoff from the sync worker:</p><pre><code class=\"language-python\">" +
                     escapedCodeText(python) + "</code></pre>",
                 {}, std::nullopt});
  all.push_back({"0d000000-0000-4000-9203-700000000003", kAda,
                 "<p>Same idea on the client:</p><pre><code class=\"language-typescript\">" +
                     escapedCodeText(typescript) + "</code></pre>",
                 {}, std::nullopt});
  all.push_back({"0d000000-0000-4000-9203-700000000004", kMargaret,
                 "<p>And the log line from yesterday's outage:</p><pre><code>" + escapedCodeText(logLines) +
                     "</code></pre>",
                 {}, std::nullopt});
  all.push_back({"0d000000-0000-4000-9203-700000000005", kGrace,
                 "<p>Plan for the fix:</p><ul><li><p>Cap the delay at 30 seconds</p></li>"
                 "<li><p>Add jitter so clients do not retry in step</p></li>"
                 "<li><p>Cover it with a test on a fake clock</p></li></ul>"
                 "<p>Background: <a href=\"https://en.wikipedia.org/wiki/Exponential_backoff\">exponential backoff</a>. " +
                     showcaseMention(kLinus, "Linus Torvalds") + " can you take the review?</p>",
                 {}, std::nullopt});
  // Three onboarding screens for steps 0 to 2, each with its own accent colour; they become file
  // positions 0, 1 and 2.
  all.push_back({kRenderingImagesMessage, kMargaret, "<p>Screens from the new onboarding flow</p>",
                 {{"0d000000-0000-4000-a203-700000000001", "onboarding-1.png", ".png", "image/png",
                   onboardingScreen(0, 0x4F46E5)},
                  {"0d000000-0000-4000-a203-700000000002", "onboarding-2.png", ".png", "image/png",
                   onboardingScreen(1, 0x0D9488)},
                  {"0d000000-0000-4000-a203-700000000003", "onboarding-3.png", ".png", "image/png",
                   onboardingScreen(2, 0xD97706)}},
                 std::nullopt});
  all.push_back({kRenderingVoiceMessage, kAda, "<p>Voice note on the rollout</p>",
                 {{"0d000000-0000-4000-a203-700000000004", "voice-note.wav", ".wav", "audio/wav",
                   media::voiceToneWav(2.0, 8000, 330.0)}},
                 std::nullopt});
  all.push_back({kRenderingPdfMessage, kGrace, "<p>The release checklist, updated</p>",
                 {{"0d000000-0000-4000-a203-700000000005", "release-checklist.pdf", ".pdf", "application/pdf",
                   media::textPdf("Release checklist",
                                  {"1. Retry delay capped at 30 seconds", "2. Jitter on every client",
                                   "3. Fake-clock test green", "4. Changelog written"})}},
                 std::nullopt});
  // A null author marks a bot message: it is stored with no user, with is_bot set and the bot name
  // GitHub. The avatar URL is publicUrl + "/cdn/" + kAvatarKey.
  all.push_back({kRenderingCardMessage, nullptr,
                 "<p><strong>GitHub</strong>: Pull request #42 opened: Cap the retry delay</p>", {},
                 pullRequestCard(publicUrl + "/cdn/" + kAvatarKey)});
  all.push_back({kRenderingSelectCardMessage, nullptr,
                 "<p><strong>GitHub</strong>: Review requested on #42 Cap the retry delay</p>", {}, reviewerCard()});
  return all;
}

// Writes bytes to cdnDir/key, creating the parent folders first and replacing any existing file.
void writeShowcaseBody(const std::filesystem::path& cdnDir, const std::string& key, const std::string& bytes) {
  const auto path = cdnDir / key;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// MAX over no rows is NULL, so an empty channel falls back to the given time.
std::int64_t newestInChannel(db::Connection& conn, const char* channelId, std::int64_t fallback) {
  auto st = conn.prepare("SELECT MAX(created_at) FROM messages WHERE channel_id = ?");
  st.bindAll(channelId);
  st.step();
  return st.isNull(0) ? fallback : st.integer(0);
}

std::int64_t latestShowcaseSeq(db::Connection& conn) {
  auto st = conn.prepare("SELECT COALESCE(MAX(seq), 0) FROM messages WHERE channel_id = ?");
  st.bindAll(kEngineering);
  st.step();
  return st.integer(0);
}

}  // namespace

void seedDemoRendering(app::Services& s) {
  auto conn = s.db.lock();
  db::Transaction tx(*conn);
  // Building the list encodes every image, sound and PDF, even when all the messages already
  // exist.
  const auto messages = showcase(s.publicUrl);
  // Dated before the channel's newest message, so what reads "the latest" there is unchanged.
  const std::int64_t start = newestInChannel(*conn, kEngineering, util::nowMillis()) - 3 * kHourMs;
  // Read before anything is inserted: members whose marker is at least this seq had read the whole
  // channel.
  const std::int64_t readBefore = latestShowcaseSeq(*conn);
  int added = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const auto& m = messages[i];
    // Existing ids are skipped one by one, but the index still sets the time, so a missing message
    // fills its own slot.
    if (hasRow(*conn, "messages", m.id)) continue;
    const std::int64_t at = start + static_cast<std::int64_t>(i) * 7 * kMinuteMs;
    // An empty optional means no value: no user for bot messages, no bot name for people, and no
    // blocks for plain messages.
    std::optional<std::string> author = m.author ? std::optional<std::string>(m.author) : std::nullopt;
    std::optional<std::string> botName = m.author ? std::nullopt : std::optional<std::string>("GitHub");
    std::optional<std::string> blocks = m.blocks ? std::optional<std::string>(m.blocks->dump()) : std::nullopt;
    // seq is computed inside the insert as one past the channel's highest, and is_bot is true
    // exactly when the author is null.
    conn->prepare(
            "INSERT INTO messages (id, channel_id, seq, user_id, text, created_at, is_bot, bot_name, blocks) "
            "SELECT ?1, ?2, COALESCE(MAX(seq), 0) + 1, ?3, ?4, ?5, ?6, ?7, ?8 FROM messages WHERE channel_id = ?2")
        .bindAll(m.id, kEngineering, author, m.text, at, !m.author, botName, blocks)
        .run();
    // Only the pull-request card's message writes the avatar file its context image points to;
    // that file gets no files row.
    if (m.id == std::string(kRenderingCardMessage)) writeShowcaseBody(s.cdnDir, kAvatarKey, reviewerAvatar());
    int position = 0;
    for (const auto& f : m.files) {
      // The uploader falls back to kAda when the message has no author. The storage key is
      // "uploads/" + id + extension.
      store::NewFile file{f.id, kDemoCo, m.author ? m.author : kAda, std::string("uploads/") + f.id + f.extension,
                          f.name, static_cast<std::int64_t>(f.bytes.size()), f.contentType, at};
      writeShowcaseBody(s.cdnDir, file.storageKey, f.bytes);
      store::insertFile(*conn, file);
      // A separate update after insertFile links the file to the message and sets its 0-based
      // position.
      conn->prepare("UPDATE files SET message_id = ?, position = ? WHERE id = ?").bindAll(m.id, position++, f.id).run();
    }
    ++added;
  }
  // Returns before commit when every message already existed, because nothing was written.
  if (added == 0) return;
  // Whoever had read the whole channel has read these too, like the rest of the demo history.
  conn->prepare(
          "UPDATE channel_members SET last_read_seq = (SELECT MAX(seq) FROM messages WHERE channel_id = ?1) "
          "WHERE channel_id = ?1 AND last_read_seq >= ?2")
      .bindAll(kEngineering, readBefore)
      .run();
  // The commit follows the read-marker update, so the message, file and marker rows land together.
  tx.commit();
  spdlog::info("demo rendering conversation ready ({} messages)", added);
}

}  // namespace corvane::seed
