/*
 * Seeds a fresh database directly with seedDemo and checks the messages table it writes, without
 * starting the service. The first test checks that a second seeding changes nothing and that the
 * history channel holds 5,000 messages in time order; the second shows that a channel already
 * holding messages is not topped up. messagesDump and single each take the database lock for one
 * query, so they can run between seedings but not while a caller still holds the lock.
 */
#include <gtest/gtest.h>

#include "db/database.hpp"
#include "seed/demo.hpp"
#include "support.hpp"

namespace corvane::testing {
namespace {

namespace ids = seed::demo_ids;

// Writes one line per message that joins its id, channel, seq, author, text and creation time,
// ordered by channel then seq, so two dumps are equal only if every row and its order are the
// same. COALESCE stands in '-' for a null user_id, since concatenating a NULL in SQL yields NULL
// for the whole line.
std::string messagesDump(db::Database& database) {
  auto conn = database.lock();
  auto st = conn->prepare(
      "SELECT id || channel_id || seq || COALESCE(user_id, '-') || text || created_at FROM messages "
      "ORDER BY channel_id, seq");
  std::string out;
  while (st.step()) out += st.text(0) + "\n";
  return out;
}

// Runs a query that yields one integer and returns column 0 of the first row. channelId is bound
// only when given, so queries without a placeholder pass nothing.
std::int64_t single(db::Database& database, const std::string& sql,
                    const std::optional<std::string>& channelId = std::nullopt) {
  auto conn = database.lock();
  auto st = conn->prepare(sql);
  if (channelId) st.bindAll(*channelId);
  st.step();
  return st.integer(0);
}

TEST(DemoSeedMessages, HistoryChannelIsLargeOrderedAndSeededOnce) {
  TempDir dir;
  db::Database database(dir.path() / "corvane.db");
  seed::seedDemo(database, kDemoPassword);
  const auto first = messagesDump(database);
  seed::seedDemo(database, kDemoPassword);
  // Seeding twice leaves the table exactly as after the first seeding.
  EXPECT_EQ(messagesDump(database), first);

  const std::string history = ids::kDemoHistory;
  EXPECT_EQ(single(database, "SELECT COUNT(*) FROM messages WHERE channel_id = ?", history), 5000);
  EXPECT_EQ(single(database, "SELECT MIN(seq) FROM messages WHERE channel_id = ?", history), 1);
  EXPECT_EQ(single(database, "SELECT MAX(seq) FROM messages WHERE channel_id = ?", history), 5000);
  EXPECT_GE(single(database, "SELECT COUNT(DISTINCT user_id) FROM messages WHERE channel_id = ?", history), 3);
  // Spread over about two months, in step with the sequence.
  const std::int64_t day = 24LL * 3600 * 1000;
  // Given in milliseconds: the history must span between 58 and 61 days.
  auto span = single(database, "SELECT MAX(created_at) - MIN(created_at) FROM messages WHERE channel_id = ?", history);
  EXPECT_GE(span, 58 * day);
  EXPECT_LE(span, 61 * day);
  // The self-join pairs each message with the one at the next seq and counts pairs where the later
  // seq has an earlier time. Zero means time never goes backwards along the sequence.
  EXPECT_EQ(single(database,
                   "SELECT COUNT(*) FROM messages a JOIN messages b ON b.channel_id = a.channel_id "
                   "AND b.seq = a.seq + 1 WHERE a.channel_id = ? AND b.created_at < a.created_at",
                   history),
            0);
  EXPECT_GT(single(database, "SELECT COUNT(*) FROM messages WHERE channel_id = ?", ids::kDemoGeneral), 0);
  EXPECT_GT(single(database, "SELECT COUNT(*) FROM messages WHERE channel_id = ?", ids::kDemoLeadership), 0);
  // No id may read as a plain number.
  EXPECT_EQ(single(database, "SELECT COUNT(*) FROM messages WHERE id NOT GLOB '*[^0-9]*'"), 0);
  // Only ada and grace are in the private channel.
  EXPECT_EQ(single(database, "SELECT COUNT(*) FROM channel_members WHERE channel_id = ?", ids::kDemoLeadership), 2);
}

// Leaves the history channel with seqs 1 to 10 and seeds again. The count stays 10, so the seed
// skips a channel that has any messages rather than refilling it.
TEST(DemoSeedMessages, ChannelsWithMessagesAreLeftAlone) {
  TempDir dir;
  db::Database database(dir.path() / "corvane.db");
  seed::seedDemo(database, kDemoPassword);
  {
    // The braces release the connection lock before single locks it again.
    auto conn = database.lock();
    conn->prepare("DELETE FROM messages WHERE channel_id = ? AND seq > 10").bindAll(ids::kDemoHistory).run();
  }
  seed::seedDemo(database, kDemoPassword);
  EXPECT_EQ(single(database, "SELECT COUNT(*) FROM messages WHERE channel_id = ?", ids::kDemoHistory), 10);
}

}  // namespace
}  // namespace corvane::testing
