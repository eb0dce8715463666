#include <gtest/gtest.h>

#include "db/database.hpp"
#include "db/migrations.hpp"
#include "seed/demo.hpp"
#include "support.hpp"

namespace corvane::testing {
namespace {

// Every row of the tables the seed writes, as text, in a stable order.
std::string dump(db::Database& database) {
  auto conn = database.lock();
  std::string out;
  for (const char* sql : {
           "SELECT id || email || password_hash || first_name || last_name || created_at FROM users ORDER BY id",
           "SELECT id || name || COALESCE(plan, '-') || setup_state || created_at FROM organizations ORDER BY id",
           "SELECT org_id || user_id || role || joined_at FROM org_members ORDER BY org_id, user_id",
           "SELECT id || org_id || name || is_public || is_dm || created_at FROM channels ORDER BY id",
           "SELECT channel_id || user_id || joined_at FROM channel_members ORDER BY channel_id, user_id",
       }) {
    auto st = conn->prepare(sql);
    while (st.step()) out += st.text(0) + "\n";
    out += "--\n";
  }
  return out;
}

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
  EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 5);
  EXPECT_EQ(count("SELECT COUNT(*) FROM organizations WHERE plan IS NOT NULL AND setup_state = 'ready'"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM channel_members WHERE channel_id = '0d000000-0000-4000-8000-000000000205'"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM org_members m JOIN users u ON u.id = m.user_id "
                  "WHERE u.email = 'linus@demo.test' AND m.org_id = '0d000000-0000-4000-8000-000000000002'"), 0);
}

TEST(Migrations, ReopeningKeepsTheSchemaVersion) {
  TempDir dir;
  int latest = db::migrations().back().version;
  {
    db::Database database(dir.path() / "corvane.db");
    auto conn = database.lock();
    EXPECT_EQ(db::schemaVersion(*conn), latest);
    conn->prepare("INSERT INTO organizations (id, name, created_at) VALUES ('kept', 'Kept', 1)").run();
  }
  db::Database reopened(dir.path() / "corvane.db");
  auto conn = reopened.lock();
  EXPECT_EQ(db::schemaVersion(*conn), latest);
  auto st = conn->prepare("SELECT name FROM organizations WHERE id = 'kept'");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.text(0), "Kept");
}

}  // namespace
}  // namespace corvane::testing
