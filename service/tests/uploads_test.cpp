// POST /main/upload against a real service: who may upload where, the body
// rules, where the bytes land and that /cdn serves them back.
#include <gtest/gtest.h>

#include <sodium.h>

#include <algorithm>

#include "main_api/uploads.hpp"
#include "seed/demo.hpp"
#include "seed/demo_tasks.hpp"
#include "support.hpp"
#include "util/ids.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;
namespace fs = std::filesystem;

// Standard Base64 with padding; ENCODED_LEN counts a trailing NUL, e.g. 4 bytes give 8 characters
// plus 1, and the resize drops that NUL.
std::string base64(std::string_view bytes) {
  util::ensureSodium();
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// Content type is fixed at text/plain, so tests vary only target, name and data.
json uploadBody(const std::string& type, const std::string& id, const std::string& name, const std::string& data) {
  return json{{"targetType", type}, {"targetId", id}, {"fileName", name}, {"contentType", "text/plain"},
              {"fileData", data}};
}

// Every regular file below `root`, as paths relative to it.
std::vector<std::string> filesBelow(const fs::path& root) {
  std::vector<std::string> out;
  // A missing folder yields an empty list instead of an iterator error.
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // generic_string uses forward slashes, so entries compare directly with keys such as
    // "uploads/<id>".
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).generic_string());
  }
  return out;
}

TEST(Uploads, StoresUnderItsOwnKeyAndServesTheBytes) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  // The demo's shared files are there from the start.
  auto expected = filesBelow(server.dataDir() / "cdn");
  // The explicit length keeps the embedded NUL and the 0xFF byte, which tests a binary round trip.
  const std::string bytes("hello\0world\xff", 12);
  auto res = server.call("POST", "/main/upload", uploadBody("channel", ids::kDemoGeneral, "../x", base64(bytes)), ada);
  ASSERT_EQ(res.status, 201) << res.body;
  auto file = res.json()["file"];
  // The given name is kept verbatim as metadata; it never shapes the storage path.
  EXPECT_EQ(file["name"], "../x");
  EXPECT_EQ(file["size"], 12);
  EXPECT_EQ(file["contentType"], "text/plain");
  EXPECT_EQ(file["uploadedBy"], ids::kAda);
  EXPECT_TRUE(file["createdAt"].is_number_integer());
  for (const char* field : {"transcodedUrl", "transcodedContentType", "transcodeStatus", "transcodeError"}) {
    EXPECT_TRUE(file[field].is_null()) << field;
  }
  const std::string key = file["key"];
  // The key comes from the file id alone; "../x" has no usable extension, so nothing follows the
  // id.
  EXPECT_EQ(key, "uploads/" + file["id"].get<std::string>());
  // The public URL is publicUrl plus "/cdn/" plus the key.
  EXPECT_EQ(file["url"], server.services().publicUrl + "/cdn/" + key);

  // Nothing lands outside the cdn folder, whatever the name says.
  expected.push_back(key);
  auto stored = filesBelow(server.dataDir() / "cdn");
  std::sort(expected.begin(), expected.end());
  std::sort(stored.begin(), stored.end());
  // Sorted equality means exactly one new file appeared, at the key reported.
  EXPECT_EQ(stored, expected);
  EXPECT_FALSE(fs::exists(server.dataDir() / "x"));
  // Neither the data folder nor its parent got a file named after the upload.
  EXPECT_FALSE(fs::exists(server.dataDir().parent_path() / "x"));

  auto served = server.request("GET", "/cdn/" + key);
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.body, bytes);

  // The uploader can put it on a message, which then lists it.
  auto posted = server.call("POST", std::string("/chat/channels/") + ids::kDemoGeneral + "/messages",
                            json{{"text", "file"}, {"attachmentIds", {file["id"]}}}, ada);
  ASSERT_EQ(posted.status, 201) << posted.body;
  // The message's first attachment is the uploaded file, found by its key.
  EXPECT_EQ(posted.json()["message"]["attachments"][0]["key"], key);
}

TEST(Uploads, RefusesBadRequestsAndForeignTargets) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  auto adaInOrbit = server.tokenFor("ada@demo.test", ids::kOrbitLabs);
  // Baseline count of seeded files, checked again after every case has run.
  const auto seeded = filesBelow(server.dataDir() / "cdn").size();
  const std::string general = ids::kDemoGeneral;
  const std::string ok = base64("data");
  struct Case {
    std::string name;
    std::string token;
    json body;
    int status;
    // An empty error means the case checks only the status.
    std::string error = {};
  };
  // Builds an otherwise valid body with one field removed.
  auto without = [&](const char* field) {
    auto b = uploadBody("channel", general, "a.txt", ok);
    b.erase(field);
    return b;
  };
  // Unpadded Base64 and a data-URL prefix are both refused. A target in another workspace answers
  // 404, the same as an unknown id, while a visible but closed target answers 403. The thread case
  // names a channel id as its target. Only the last case is accepted.
  std::vector<Case> cases{
      {"no token", "", uploadBody("channel", general, "a.txt", ok), 401},
      {"missing fileData", ada, without("fileData"), 400},
      {"missing fileName", ada, without("fileName"), 400},
      {"missing targetId", ada, without("targetId"), 400},
      {"missing contentType", ada, without("contentType"), 400},
      {"blank name", ada, uploadBody("channel", general, "   ", ok), 400, "fileName is required"},
      {"bad Base64 character", ada, uploadBody("channel", general, "a.txt", "ab$d"), 400, "fileData must be Base64"},
      {"Base64 without padding", ada, uploadBody("channel", general, "a.txt", "ZGF0YQ"), 400},
      {"data URL prefix", ada, uploadBody("channel", general, "a.txt", "data:text/plain;base64," + ok), 400},
      {"unknown target type", ada, uploadBody("post", general, "a.txt", ok), 400},
      {"unknown channel", ada, uploadBody("channel", "no-such-channel", "a.txt", ok), 404},
      {"channel of another workspace", adaInOrbit, uploadBody("channel", general, "a.txt", ok), 404},
      {"private channel, not a member", linus, uploadBody("channel", ids::kDemoLeadership, "a.txt", ok), 403},
      {"direct conversation of others", ada, uploadBody("dm", ids::kDemoDmGraceLinus, "a.txt", ok), 403},
      {"thread in a private channel, not a member", linus,
       uploadBody("thread", ids::kDemoLeadership, "a.txt", ok), 403},
      {"card of another workspace", adaInOrbit, uploadBody("task-card", ids::kCardOnboarding, "a.txt", ok), 404},
      {"unknown card", ada, uploadBody("task-card", "no-such-card", "a.txt", ok), 404},
      {"own direct conversation", ada, uploadBody("dm", ids::kDemoDmAdaGrace, "a.txt", ok), 201},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = server.call("POST", "/main/upload", c.body, c.token);
    EXPECT_EQ(res.status, c.status) << res.body;
    // Every refusal carries an error field.
    if (c.status >= 400) {
      EXPECT_TRUE(res.json().contains("error")) << res.body;
    }
    if (!c.error.empty()) {
      EXPECT_EQ(res.json().value("error", ""), c.error);
    }
  }
  // Only the one accepted upload was kept beside the demo's files.
  EXPECT_EQ(filesBelow(server.dataDir() / "cdn").size(), seeded + 1);
}

TEST(Uploads, SizeLimitCountsDecodedBytes) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  // Written by hand: serialising tens of megabytes through the JSON library
  // would only slow the test down.
  auto post = [&](std::size_t bytes) {
    std::string body = std::string(R"({"targetType":"channel","targetId":")") + ids::kDemoGeneral +
                       R"(","fileName":"big.bin","contentType":"application/octet-stream","fileData":")" +
                       base64(std::string(bytes, 'a')) + "\"}";
    return server.request("POST", "/main/upload", body,
                          {{"Authorization", "Bearer " + ada}, {"Content-Type", "application/json"}});
  };
  // Exactly the maximum is accepted, and the limit is measured on decoded bytes, not on the
  // encoded length.
  auto res = post(main_api::kMaxUploadBytes);
  ASSERT_EQ(res.status, 201) << res.body.substr(0, 200);
  EXPECT_EQ(res.json()["file"]["size"], main_api::kMaxUploadBytes);

  res = post(main_api::kMaxUploadBytes + 1);
  EXPECT_EQ(res.status, 413);
  EXPECT_EQ(res.json().value("error", ""), "File is too large (at most 25 MiB)");

  // A body beyond what any file could need is cut off before it is read.
  std::string huge(main_api::kUploadBodyLimit + 1, 'A');
  res = server.request("POST", "/main/upload", huge,
                       {{"Authorization", "Bearer " + ada}, {"Content-Type", "application/json"}});
  EXPECT_EQ(res.status, 413);
  EXPECT_EQ(res.json().value("error", ""), "File is too large (at most 25 MiB)");

  // Other routes keep their small limit.
  std::string twoMiB(2 * 1024 * 1024, ' ');
  // The 2 MiB body exceeds the shared limit here, so the larger allowance applies only to the
  // upload route.
  res = server.request("POST", "/main/auth/login", "{}" + twoMiB, {{"Content-Type", "application/json"}});
  EXPECT_EQ(res.status, 413);
}

TEST(Uploads, CardUploadsAttachOnlyToTheirCard) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  const std::string card = ids::kCardOnboarding;
  auto res = server.call("POST", "/main/upload", uploadBody("task-card", card, "plan.pdf", base64("%PDF")), ada);
  ASSERT_EQ(res.status, 201) << res.body;
  const std::string fileId = res.json()["file"]["id"];
  // Unlike "../x", "plan.pdf" keeps its extension in the key.
  EXPECT_EQ(res.json()["file"]["key"], "uploads/" + fileId + ".pdf");

  auto other = server.call("GET", "/chat/task-boards/" + std::string(ids::kBoardProductLaunch), std::nullopt, ada);
  ASSERT_EQ(other.status, 200);
  std::string otherCard;
  const auto board = other.json();
  for (const auto& c : board["cards"]) {
    // Takes any card on the board other than the target one.
    if (c["id"] != card) otherCard = c["id"];
  }
  ASSERT_FALSE(otherCard.empty());
  auto attachTo = [&](const std::string& cardId, const std::string& token) {
    return server.call("POST", "/chat/task-cards/" + cardId + "/attachments", json{{"attachmentId", fileId}}, token);
  };
  // A file attaches only to the card it was uploaded for, and only by its uploader; grace is
  // refused even on the right card.
  EXPECT_EQ(attachTo(otherCard, ada).status, 400);
  EXPECT_EQ(attachTo(card, grace).status, 400);
  auto attached = attachTo(card, ada);
  ASSERT_EQ(attached.status, 200) << attached.body;
  bool listed = false;
  const auto details = attached.json()["details"];
  // Scans every attachment for the uploaded id.
  for (const auto& a : details["attachments"]) listed = listed || a["id"] == fileId;
  EXPECT_TRUE(listed);

  // A card's file stays the card's: no message takes it, even from its uploader.
  auto posted = server.call("POST", "/chat/channels/" + std::string(ids::kDemoGeneral) + "/messages",
                            json{{"text", "<p>plan</p>"}, {"attachmentIds", json::array({fileId})}}, ada);
  EXPECT_EQ(posted.status, 400) << posted.body;
  // A card's file is reported as not found when used on a message.
  EXPECT_EQ(posted.json().value("error", ""), "Attachment not found: " + fileId);
}

TEST(UploadRules, Base64AndExtensions) {
  // Padding is required; an empty string decodes to empty; a space or padding in the middle is
  // refused.
  EXPECT_EQ(main_api::decodeBase64("aGk="), std::optional<std::string>("hi"));
  EXPECT_EQ(main_api::decodeBase64(""), std::optional<std::string>(""));
  EXPECT_EQ(main_api::decodeBase64("aGk"), std::nullopt);
  EXPECT_EQ(main_api::decodeBase64("aG k"), std::nullopt);
  EXPECT_EQ(main_api::decodeBase64("aGk=aGk="), std::nullopt);
  // The size comes from the text alone: 4 characters with one '=' give 4 / 4 * 3 - 1 = 2.
  EXPECT_EQ(main_api::decodedSize("aGk="), std::optional<std::size_t>(2));
  struct Ext {
    const char* name;
    const char* ext;
  };
  // Extensions are lowercased and taken after the last dot of the last path component; html and
  // svg yield none. "x.p/ng" has no dot after its slash, and "trailing." ends in a bare dot, so
  // both give "".
  for (auto [name, ext] : std::vector<Ext>{{"photo.JPG", ".jpg"}, {"a.tar.gz", ".gz"}, {"page.html", ""},
                                           {"icon.svg", ""}, {"../x", ""}, {"a/b.png", ".png"}, {"noext", ""},
                                           {"trailing.", ""}, {"x.p/ng", ""}}) {
    EXPECT_EQ(main_api::storedExtension(name), ext) << name;
  }
}

}  // namespace
}  // namespace corvane::testing
