/*
 * Checks the demo seed and the schema migrations against a real database file. One test seeds
 * twice and compares a text dump of every seeded table, so any change made by the second run shows
 * up. Another reads the rendering showcase rows, fetches each attached file back through the /cdn/
 * route, and checks the PNG, WAV and PDF bodies byte by byte with small local decoders. The last
 * test reopens a migrated database and expects both its schema version and its data to survive.
 */
#include <gtest/gtest.h>

#include <boost/beast/zlib/inflate_stream.hpp>
#include <boost/crc.hpp>

#include "db/database.hpp"
#include "db/migrations.hpp"
#include "seed/demo.hpp"
#include "seed/demo_rendering.hpp"
#include "support.hpp"

namespace corvane::testing {
namespace {

// Every row of the tables the seed writes, as text, in a stable order.
std::string dump(db::Database& database) {
  // Columns are joined with || and no separator, so the dump only serves for comparing two runs,
  // not for reading fields back. Each ORDER BY fixes the row order, so equal data always gives
  // equal text.
  auto conn = database.lock();
  std::string out;
  // plan goes through COALESCE because in SQL concatenating a NULL yields NULL, which would turn a
  // plan-less organization's whole row into null text.
  for (const char* sql : {
           "SELECT id || email || password_hash || first_name || last_name || created_at FROM users ORDER BY id",
           "SELECT id || name || COALESCE(plan, '-') || setup_state || created_at FROM organizations ORDER BY id",
           "SELECT org_id || user_id || role || joined_at FROM org_members ORDER BY org_id, user_id",
           "SELECT id || org_id || name || is_public || is_dm || created_at FROM channels ORDER BY id",
           "SELECT channel_id || user_id || joined_at FROM channel_members ORDER BY channel_id, user_id",
       }) {
    auto st = conn->prepare(sql);
    while (st.step()) out += st.text(0) + "\n";
    // The -- line closes each table's block, so a row that ends up in a different table still
    // changes the dump.
    out += "--\n";
  }
  return out;
}

// The second run passes another password, and password_hash is part of the dump, so a seed that
// rehashed existing users would make the two dumps differ.
TEST(DemoSeed, SecondRunChangesNothing) {
  TempDir dir;
  db::Database database(dir.path() / "corvane.db");
  seed::seedDemo(database, kDemoPassword);
  auto first = dump(database);
  seed::seedDemo(database, "a-different-password");
  EXPECT_EQ(dump(database), first);

  auto conn = database.lock();
  auto count = [&](const char* sql) {
    auto st = conn->prepare(sql);
    st.step();
    return st.integer(0);
  };
  // These counts pin the shape of the seed beyond repeatability: five users, two organizations
  // with a plan and ready setup, two members in the fixed channel, and no membership of linus in
  // the second fixed organization.
  EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 5);
  EXPECT_EQ(count("SELECT COUNT(*) FROM organizations WHERE plan IS NOT NULL AND setup_state = 'ready'"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM channel_members WHERE channel_id = '0d000000-0000-4000-8000-000000000205'"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM org_members m JOIN users u ON u.id = m.user_id "
                  "WHERE u.email = 'linus@demo.test' AND m.org_id = '0d000000-0000-4000-8000-000000000002'"), 0);
}

// Reads four bytes at at as an unsigned big-endian number, the order PNG uses for lengths, sizes
// and CRCs. bytes.at throws std::out_of_range past the end, so a truncated body fails the test.
// Example: bytes 00 00 00 F0 give 240.
std::uint32_t bigEndianAt(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

// Reads size bytes as little-endian, the order of WAV header fields, by starting from the highest
// byte so that it ends up most significant. Example: bytes 40 1F with size 2 give 0x1F40, that is
// 8000.
std::uint32_t littleEndianAt(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return value;
}

// width and height come from IHDR; scanlines holds the inflated image data, with each row led by
// its filter byte.
struct DecodedPng {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string scanlines;
};

// Walks the chunks (checking every CRC) and inflates the image data with an
// independent decoder, checking the zlib Adler-32 trailer.
DecodedPng decodePng(const std::string& png) {
  DecodedPng out;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::string idat;
  std::size_t at = 8;
  std::string type;
  // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so 12 bytes is the
  // smallest chunk. The loop stops after IEND, and the at == size check then catches any bytes
  // left behind it.
  while (at + 12 <= png.size() && type != "IEND") {
    const std::uint32_t length = bigEndianAt(png, at);
    type = png.substr(at + 4, 4);
    boost::crc_32_type crc;
    // The CRC covers the type and the data but not the length field, hence the start at at + 4 and
    // the count of length + 4.
    crc.process_bytes(png.data() + at + 4, length + 4);
    EXPECT_EQ(crc.checksum(), bigEndianAt(png, at + 8 + length)) << type;
    if (type == "IHDR") {
      out.width = bigEndianAt(png, at + 8);
      out.height = bigEndianAt(png, at + 12);
      // The five bytes after width and height are compared as a whole; the row size computed below
      // counts three bytes per pixel.
      EXPECT_EQ(png.substr(at + 16, 5), std::string("\x08\x02\x00\x00\x00", 5));
    }
    // Image data may be split across several IDAT chunks, so they are joined before inflating.
    if (type == "IDAT") idat += png.substr(at + 8, length);
    at += 12 + length;
  }
  EXPECT_EQ(type, "IEND");
  EXPECT_EQ(at, png.size());
  if (idat.size() < 6) {
    ADD_FAILURE() << "no image data";
    return out;
  }
  // This is the zlib header check: the first two bytes, read big-endian, must be a multiple of 31.
  EXPECT_EQ((static_cast<unsigned char>(idat[0]) * 256 + static_cast<unsigned char>(idat[1])) % 31, 0);
  // Each row is one filter byte plus three bytes per pixel; for the 240 by 180 pictures that is
  // 180 * 721 = 129780 bytes.
  const std::size_t expected = out.height * (1 + out.width * 3);
  // Sixteen spare bytes let an overlong stream show up as a size mismatch below. With an exactly
  // sized buffer, inflation would stop at the expected length and hide the extra data.
  out.scanlines.assign(expected + 16, '\0');
  boost::beast::zlib::inflate_stream inflater;
  boost::beast::zlib::z_params zs;
  // The two zlib header bytes are skipped and the four trailing Adler-32 bytes are left out, so
  // the inflater is given only the deflate data between them.
  zs.next_in = idat.data() + 2;
  zs.avail_in = idat.size() - 6;
  zs.next_out = out.scanlines.data();
  zs.avail_out = out.scanlines.size();
  boost::system::error_code ec;
  inflater.write(zs, boost::beast::zlib::Flush::finish, ec);
  // Either no error or end_of_stream is accepted, since the inflater may report reaching the
  // stream's end as end_of_stream.
  EXPECT_TRUE(!ec || ec == boost::beast::zlib::error::end_of_stream) << ec.message();
  out.scanlines.resize(zs.total_out);
  EXPECT_EQ(out.scanlines.size(), expected);
  // Adler-32 over the inflated bytes: a starts at 1 and b at 0, both are kept modulo 65521, and
  // the trailer holds b in the high half and a in the low half.
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : out.scanlines) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ((b << 16) | a, bigEndianAt(idat, idat.size() - 4));
  return out;
}

// Reads the showcase from the database, then fetches each file through the server's /cdn/ route
// and checks the served bytes against the stored size and against their format.
TEST(DemoSeed, RenderingShowcaseIsAddedOnceWithFilesTheCdnServes) {
  // Seeded by this server itself: the card's picture address is made from its own.
  TestServer server(ServerSetup{.seedFromTemplate = false});
  // Started once already (which seeded it); a second run must add nothing.
  seed::seedDemoRendering(server.services());

  struct Row {
    std::string id;
    std::string storageKey;
    std::string name;
    std::int64_t size;
  };
  std::vector<Row> files;
  std::int64_t showcaseMessages = 0;
  std::int64_t datedAfterOthers = 0;
  std::string cardBlocks;
  {
    auto conn = server.services().db.lock();
    // The LIKE prefix picks the showcase messages out from the other seeded ones. A count of
    // exactly 10 after the extra seeding run shows that nothing was added twice.
    auto count = conn->prepare("SELECT COUNT(*) FROM messages WHERE id LIKE '0d000000-0000-4000-9203-7%' AND channel_id = ?");
    count.bindAll(seed::demo_ids::kEngineering);
    count.step();
    showcaseMessages = count.integer(0);
    // Counts showcase messages dated at or after the newest other message in the engineering
    // channel, with ?1 letting the one bound value serve the subquery. Zero means the showcase
    // sits earlier in time than that message.
    auto later = conn->prepare(
        "SELECT COUNT(*) FROM messages WHERE id LIKE '0d000000-0000-4000-9203-7%' AND created_at >= "
        "(SELECT MAX(created_at) FROM messages WHERE channel_id = ?1 AND id NOT LIKE '0d000000-0000-4000-9203-7%')");
    later.bindAll(seed::demo_ids::kEngineering);
    later.step();
    datedAfterOthers = later.integer(0);
    // Ordering by message seq and then file position makes the name list below comparable as a
    // fixed sequence.
    auto st = conn->prepare(
        "SELECT f.id, f.storage_key, f.name, f.size FROM files f JOIN messages m ON m.id = f.message_id "
        "WHERE m.id LIKE '0d000000-0000-4000-9203-7%' ORDER BY m.seq, f.position");
    while (st.step()) files.push_back({st.text(0), st.text(1), st.text(2), st.integer(3)});
    // The card must be a bot message named GitHub with no user. If no such row exists, cardBlocks
    // stays empty and the later ASSERT stops the test.
    auto card = conn->prepare("SELECT blocks FROM messages WHERE id = ? AND is_bot = 1 AND bot_name = 'GitHub' AND user_id IS NULL");
    card.bindAll(seed::demo_ids::kRenderingCardMessage);
    if (card.step()) cardBlocks = card.text(0);
  }
  EXPECT_EQ(showcaseMessages, 10);
  EXPECT_EQ(datedAfterOthers, 0);
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"onboarding-1.png", "onboarding-2.png", "onboarding-3.png",
                                             "voice-note.wav", "release-checklist.pdf"}));

  // These are the expected header colours of the three onboarding screens, indexed by the screen
  // number minus one.
  const std::vector<std::uint32_t> accents{0x4F46E5, 0x0D9488, 0xD97706};
  for (const auto& f : files) {
    auto served = server.request("GET", "/cdn/" + f.storageKey);
    ASSERT_EQ(served.status, 200) << f.name;
    const std::string& body = served.body;
    // The served length must equal the size column, so the stored size and the served bytes agree.
    EXPECT_EQ(static_cast<std::int64_t>(body.size()), f.size) << f.name;
    if (f.name.ends_with(".png")) {
      auto png = decodePng(body);
      EXPECT_EQ(png.width, 240u);
      EXPECT_EQ(png.height, 180u);
      // Each screen's header bar is drawn in its own accent.
      const auto step = static_cast<std::size_t>(f.name[11] - '1');
      // Index 11 of names like onboarding-2.png is the digit, so step runs from 0 to 2. The first
      // scanline byte is that row's filter byte; requiring zero means bytes 1 to 3 are the first
      // pixel's colour as stored, packed below into one number for comparison.
      ASSERT_GE(png.scanlines.size(), 4u);
      EXPECT_EQ(png.scanlines[0], '\0');
      std::uint32_t first = (static_cast<unsigned char>(png.scanlines[1]) << 16) |
                            (static_cast<unsigned char>(png.scanlines[2]) << 8) | static_cast<unsigned char>(png.scanlines[3]);
      EXPECT_EQ(first, accents.at(step)) << f.name;
    } else if (f.name.ends_with(".wav")) {
      ASSERT_GE(body.size(), 44u);
      EXPECT_EQ(body.substr(0, 4), "RIFF");
      // The RIFF size field counts everything after its own eight bytes of tag and size.
      EXPECT_EQ(littleEndianAt(body, 4, 4), body.size() - 8);
      EXPECT_EQ(body.substr(8, 8), "WAVEfmt ");
      EXPECT_EQ(littleEndianAt(body, 20, 2), 1u);     // PCM
      EXPECT_EQ(littleEndianAt(body, 22, 2), 1u);     // mono
      EXPECT_EQ(littleEndianAt(body, 24, 4), 8000u);  // samples per second
      EXPECT_EQ(littleEndianAt(body, 34, 2), 16u);
      EXPECT_EQ(body.substr(36, 4), "data");
      EXPECT_EQ(littleEndianAt(body, 40, 4), 2 * 8000u * 2);  // two seconds of two-byte samples
      // A 44-byte header plus 32000 data bytes makes the whole file 32044 bytes.
      EXPECT_EQ(body.size(), 44u + 2 * 8000u * 2);
      int loudest = 0;
      // Each sample is read as unsigned 16-bit and cast to int16_t to recover its sign before
      // taking the magnitude. A peak above 5000 shows the audio is not near silence.
      for (std::size_t at = 44; at + 1 < body.size(); at += 2) {
        loudest = std::max(loudest, std::abs(static_cast<int>(static_cast<std::int16_t>(littleEndianAt(body, at, 2)))));
      }
      EXPECT_GT(loudest, 5000);
    } else {
      EXPECT_TRUE(body.starts_with("%PDF-1.4\n"));
      EXPECT_TRUE(body.ends_with("%%EOF\n"));
      // The number after the last startxref line is the byte offset of the cross-reference table;
      // stoul stops at the newline that follows it.
      auto marker = body.rfind("startxref\n");
      ASSERT_NE(marker, std::string::npos);
      const auto xref = std::stoul(body.substr(marker + 10));
      ASSERT_LT(xref, body.size());
      EXPECT_EQ(body.substr(xref, 5), "xref\n");
      // Every object sits where the cross-reference table says.
      for (int object = 1; object <= 5; ++object) {
        // The table starts with xref\n (5 bytes) and a 4-byte subsection line, followed by 20-byte
        // entries from object 0. So object n's entry begins at xref + 9 + 20n, for example object
        // 1 at xref + 29, and its first 10 characters are the offset.
        const auto entry = xref + 5 + 4 + 20 * static_cast<std::size_t>(object);
        const auto offset = std::stoul(body.substr(entry, 10));
        // The compared length is the object number's digits plus the six characters of " 0 obj".
        EXPECT_EQ(body.substr(offset, std::to_string(object).size() + 6), std::to_string(object) + " 0 obj") << object;
      }
    }
  }

  // The card's context picture is an address of this service that serves a PNG.
  ASSERT_FALSE(cardBlocks.empty());
  auto blocks = nlohmann::json::parse(cardBlocks);
  // Block 4's first element carries the picture address. It must begin with the service's own
  // publicUrl, and stripping that origin gives a path the test server can fetch.
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(blocks.at(0).at("type"), "header");
  const std::string avatar = blocks.at(4).at("elements").at(0).at("image_url");
  const std::string origin = server.services().publicUrl;
  ASSERT_TRUE(avatar.starts_with(origin + "/cdn/")) << avatar;
  auto picture = server.request("GET", avatar.substr(origin.size()));
  ASSERT_EQ(picture.status, 200);
  EXPECT_EQ(decodePng(picture.body).width, 64u);
}

TEST(Migrations, ReopeningKeepsTheSchemaVersion) {
  TempDir dir;
  // The newest migration's version is what a freshly opened database must report.
  int latest = db::migrations().back().version;
  {
    db::Database database(dir.path() / "corvane.db");
    auto conn = database.lock();
    EXPECT_EQ(db::schemaVersion(*conn), latest);
    // A row written before closing shows on reopening that the data survived, not only the version
    // number.
    conn->prepare("INSERT INTO organizations (id, name, created_at) VALUES ('kept', 'Kept', 1)").run();
  }
  // The inner block has destroyed the first Database, so this opens the same file anew.
  db::Database reopened(dir.path() / "corvane.db");
  auto conn = reopened.lock();
  EXPECT_EQ(db::schemaVersion(*conn), latest);
  auto st = conn->prepare("SELECT name FROM organizations WHERE id = 'kept'");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.text(0), "Kept");
}

}  // namespace
}  // namespace corvane::testing
