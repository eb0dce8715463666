/*
 * Seeds two app connections with their subscriptions and a pair of app messages, then sixty
 * uploaded files posted as attachments, all in one transaction. Each half checks a single fixed id
 * and returns false if it exists, so each runs at most once. seedDemoAppsAndFiles commits and
 * marks channels read only when at least one half wrote something. File bodies are generated in
 * memory by bodyFor and written under the service's cdn directory before their rows are inserted.
 */
#include "seed/demo_apps.hpp"

#include <array>
#include <fstream>
#include <spdlog/spdlog.h>

#include "seed/demo.hpp"
#include "store/apps.hpp"
#include "store/messages.hpp"
#include "store/uploads.hpp"
#include "util/ids.hpp"

namespace corvane::seed {

namespace {

using namespace demo_ids;
using nlohmann::json;
namespace sa = store::apps;

constexpr std::int64_t kMinute = 60 * 1000;

// Blocks for an app post: a header with the app name, the headline, a two-field section for
// resource and event, and a context line reading "<actor> via <app>".
json appBlocks(const std::string& app, const std::string& headline, const std::string& resource,
               const std::string& event, const std::string& actor) {
  auto mrkdwn = [](const std::string& text) { return json{{"type", "mrkdwn"}, {"text", text}}; };
  return json::array({
      {{"type", "header"}, {"text", {{"type", "plain_text"}, {"text", app}}}},
      {{"type", "section"}, {"text", mrkdwn(headline)}},
      {{"type", "section"}, {"fields", json::array({mrkdwn("*Resource*\n" + resource), mrkdwn("*Event*\n" + event)})}},
      {{"type", "context"}, {"elements", json::array({mrkdwn(actor + " via " + app)})}},
  });
}

// Posts as a bot with botName set to the app and no user id. The text is an HTML form of the
// headline, and the actor in the blocks is always "ada-lovelace".
void postAppMessage(db::Connection& conn, const std::string& channel, const std::string& app,
                    const std::string& headline, const std::string& resource, const std::string& event,
                    std::int64_t at) {
  store::NewMessage m;
  m.channelId = channel;
  m.text = "<p><strong>" + app + "</strong>: " + headline + "</p>";
  m.createdAt = at;
  m.isBot = true;
  m.botName = app;
  m.blocks = appBlocks(app, headline, resource, event, "ada-lovelace");
  store::insertMessage(conn, m);
}

bool seedApps(app::Services& s, db::Connection& conn, std::int64_t now) {
  // Only the GitHub connection id is checked, so an existing one also skips the Trello rows.
  if (sa::findConnection(conn, kAdaGitHubConnection)) return false;
  const auto& seal = s.appSecrets;
  sa::insertConnection(conn,
                       {kAdaGitHubConnection, kDemoCo, kAda, "github", "ada-lovelace",
                        seal.seal("demo-github-token"), seal.seal(util::randomToken(32))},
                       now - 120 * kMinute);
  const std::string route = "0d000000-0000-4000-8000-000000000511";
  const std::vector<std::string> events{"push", "pull_request"};
  // Both repository subscriptions share one route id and differ only in repository and in the last
  // argument, 0 then 1.
  sa::insertSubscription(conn, {util::newId(), kAdaGitHubConnection, route, kEngineering, "1001",
                                "ada-lovelace/corvane-web", events, std::nullopt, {}},
                         now - 110 * kMinute, 0);
  sa::insertSubscription(conn, {util::newId(), kAdaGitHubConnection, route, kEngineering, "1002",
                                "ada-lovelace/corvane-service", events, std::nullopt, {}},
                         now - 110 * kMinute, 1);
  // From before routes existed: removable, not editable.
  sa::insertSubscription(conn, {util::newId(), kAdaGitHubConnection, std::nullopt, kDemoGeneral, "1003",
                                "ada-lovelace/infrastructure", {"issues"}, std::nullopt, {}},
                         now - 115 * kMinute, 0);

  sa::insertConnection(conn,
                       {kGraceTrelloConnection, kDemoCo, kGrace, "trello", "grace@demo.test",
                        seal.seal("demo-trello-token"), seal.seal(util::randomToken(32))},
                       now - 100 * kMinute);
  sa::insertSubscription(conn, {util::newId(), kGraceTrelloConnection, "0d000000-0000-4000-8000-000000000512",
                                kDemoRandom, "board-roadmap", "Product roadmap", {"card_created", "card_moved"},
                                std::nullopt, {}},
                         now - 95 * kMinute, 0);

  // Two GitHub posts at 90 and 80 minutes ago, earlier than every file message, which fall between
  // 57.5 and 30 minutes ago.
  postAppMessage(conn, kEngineering, "GitHub", "ada-lovelace pushed to ada-lovelace/corvane-web",
                 "ada-lovelace/corvane-web", "push", now - 90 * kMinute);
  postAppMessage(conn, kEngineering, "GitHub", "Pull request opened in ada-lovelace/corvane-service",
                 "ada-lovelace/corvane-service", "pull_request", now - 80 * kMinute);
  return true;
}

// Small but real bodies: a 1x1 PNG, a one-page PDF, a short silent WAV.
std::string pngBytes() {
  static constexpr std::array<unsigned char, 69> kPng{
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
      0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x68, 0xF8, 0x0F, 0x00, 0x02, 0x84, 0x01, 0x80, 0x76,
      0x6C, 0xD1, 0x3B, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // Built with an explicit size because the bytes include zeros.
  return std::string(reinterpret_cast<const char*>(kPng.data()), kPng.size());
}

std::string pdfBytes(const std::string& title) {
  // A minimal single-page PDF. The title only goes into a %% comment line near the end, so it does
  // not change the page.
  return "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
         "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 100]>>endobj\ntrailer<</Root 1 0 R>>\n%% " +
         title + "\n%%EOF\n";
}

// A RIFF/WAVE file with a 16-byte PCM fmt chunk: mono, 8000 Hz and 16-bit, hence 16000 bytes per
// second and 2-byte blocks. It is followed by a data chunk of 800 zero samples (1600 bytes), which
// makes the RIFF size 36 + 1600 = 1636.
std::string wavBytes() {
  std::string out = "RIFF";
  auto le32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto le16 = [&](std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
  };
  const std::uint32_t samples = 800;
  le32(36 + samples * 2);
  out += "WAVEfmt ";
  le32(16);
  le16(1);
  le16(1);
  le32(8000);
  le32(16000);
  le16(2);
  le16(16);
  out += "data";
  le32(samples * 2);
  out.append(samples * 2, '\0');
  return out;
}

struct FileKind {
  const char* ext;
  const char* contentType;
};

constexpr std::array<FileKind, 5> kKinds{{{".png", "image/png"},
                                          {".pdf", "application/pdf"},
                                          {".wav", "audio/wav"},
                                          {".mp4", "video/mp4"},
                                          {".txt", "text/plain"}}};

// Chooses the body by extension; any kind other than the first four falls through to a one-line
// text note.
std::string bodyFor(const FileKind& kind, const std::string& name) {
  std::string ext = kind.ext;
  if (ext == ".png") return pngBytes();
  if (ext == ".pdf") return pdfBytes(name);
  if (ext == ".wav") return wavBytes();
  // The length 12 is needed because the literal starts with zero bytes that would otherwise end
  // the string; 64 zero bytes follow.
  if (ext == ".mp4") return std::string("\0\0\0\x18" "ftypmp42", 12) + std::string(64, '\0');
  return "Notes for " + name + "\n";
}

struct Drop {
  const char* channel;
  const char* author;
  const char* text;
};

bool seedFiles(app::Services& s, db::Connection& conn, std::int64_t now) {
  const std::string firstId = "0d000000-0000-4000-a000-000000000001";
  {
    auto st = conn.prepare("SELECT 1 FROM files WHERE id = ?");
    st.bindAll(firstId);
    // This id is the one n = 0 gets below, so once the first file exists the whole file seed is
    // skipped.
    if (st.step()) return false;
  }
  const std::vector<Drop> drops{
      {kDemoGeneral, kAda, "Company files for this quarter"},
      {kEngineering, kGrace, "Build notes and screenshots"},
      {kDemoRandom, kLinus, "Some fun stuff"},
      {kDemoLeadership, kAda, "Board material, keep it here"},
      {kDemoDmAdaGrace, kGrace, "The files you asked for"},
  };
  const std::vector<std::string> topics{"roadmap", "launch", "budget", "design-review", "retro", "hiring",
                                        "onboarding", "metrics", "sprint", "standup", "demo", "offsite"};
  // Sixty files: twelve messages per conversation round, five files each.
  int n = 0;
  std::int64_t at = now - 60 * kMinute;
  // Round r posts into drops[r % 5], so the first two drops get three messages each and the other
  // three get two. Each round's five files take kinds n % 5 in order: png, pdf, wav, mp4, txt.
  for (int round = 0; round < 12; ++round) {
    const auto& drop = drops[static_cast<std::size_t>(round) % drops.size()];
    std::vector<std::string> ids;
    for (int k = 0; k < 5; ++k, ++n) {
      const auto& kind = kKinds[static_cast<std::size_t>(n) % kKinds.size()];
      std::string name;
      // Files 0 and 1 get fixed names. The rest are built from topic, number and extension, so n =
      // 7 gives "metrics-8.wav".
      if (n == 1) {
        name = "roadmap-q3.pdf";
      } else if (n == 0) {
        name = "100%_done.png";
      } else {
        name = topics[static_cast<std::size_t>(n) % topics.size()] + "-" + std::to_string(n + 1) + kind.ext;
      }
      char idText[40];
      // The 24-character prefix plus twelve digits makes 36 characters, which fits the 40-byte
      // buffer; n + 1 runs from 1 to 60.
      std::snprintf(idText, sizeof idText, "0d000000-0000-4000-a000-%012d", n + 1);
      store::NewFile file{idText, kDemoCo, drop.author, std::string("uploads/") + idText + kind.ext,
                          name, 0, kind.contentType, at};
      auto bytes = bodyFor(kind, name);
      file.size = static_cast<std::int64_t>(bytes.size());
      auto path = s.cdnDir / file.storageKey;
      // The parent folder is created first, and the body is on disk before its row is inserted.
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << bytes;
      store::insertFile(conn, file);
      ids.push_back(file.id);
      // Files are thirty seconds apart, and each message takes the time after its fifth file, so
      // the messages run from 57.5 to 30 minutes before now.
      at += kMinute / 2;
    }
    store::NewMessage m;
    m.channelId = drop.channel;
    m.userId = drop.author;
    m.text = std::string("<p>") + drop.text + "</p>";
    m.attachmentIds = ids;
    m.createdAt = at;
    store::insertMessage(conn, m);
  }
  return true;
}

}  // namespace

void seedDemoAppsAndFiles(app::Services& s) {
  auto conn = s.db.lock();
  db::Transaction tx(*conn);
  const std::int64_t now = util::nowMillis();
  bool seeded = seedApps(s, *conn, now);
  // seedFiles sits on the left so it always runs; with seeded first, the || would skip it whenever
  // seedApps wrote rows.
  seeded = seedFiles(s, *conn, now) || seeded;
  // Both halves returned false before writing anything, so leaving without commit loses nothing.
  if (!seeded) return;
  // What the seed posts counts as read, like the rest of the demo history.
  for (const char* channel : {kDemoGeneral, kEngineering, kDemoRandom, kDemoLeadership, kDemoDmAdaGrace}) {
    conn->prepare(
            "UPDATE channel_members SET last_read_seq = (SELECT COALESCE(MAX(seq), 0) FROM messages "
            "WHERE channel_id = ?1) WHERE channel_id = ?1")
        .bindAll(channel)
        .run();
  }
  tx.commit();
  spdlog::info("demo apps and files ready");
}

}  // namespace corvane::seed
