// Full-text search at scale: one workspace of 200,000 messages over 24
// channels and 40 members, indexed by the same triggers the service uses,
// then searched as a member with the production entry point. Prints the time
// to build the index and p50/p99 latency for common and rare words, a prefix,
// and from:/in: filters. In-process, no network; bounded in rows and runs.
//
//   corvane_search_bench [MESSAGES=200000] [RUNS=200]

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "search/search.hpp"
#include "util/ids.hpp"

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;

// 24 channels, six of them private (see below), and 40 members in one organization.
constexpr int kBenchChannels = 24;
constexpr int kBenchMembers = 40;
constexpr const char* kBenchOrg = "bench-org";

// Common words appear in most messages, the rare ones in about one in ten
// thousand; the rest follow a long tail.
const std::vector<std::string> kCommonWords{"release", "team", "review", "deploy", "meeting", "update",
                                            "customer", "design", "build", "plan"};
const std::vector<std::string> kRareWords{"zebrafish", "quasar", "marzipan", "obsidian", "tundra"};

// Percentile by rounded rank: the index p*(n-1) is rounded to nearest, so 200 runs give index 100
// for p50 and 197 for p99.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  auto index = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(index, v.size() - 1)];
}

std::string memberId(int i) { return "bench-user-" + std::to_string(i); }
std::string channelId(int i) { return "bench-channel-" + std::to_string(i); }

// Org, members and channels go in one transaction; messages follow in their own transactions of
// 5,000 rows, each with one prepared insert reused for every row.
void buildWorkspace(db::Connection& conn, int messages) {
  db::Transaction tx(conn);
  conn.prepare("INSERT INTO organizations (id, name, created_at) VALUES (?, 'Bench', 0)").bindAll(kBenchOrg).run();
  for (int u = 0; u < kBenchMembers; ++u) {
    conn.prepare("INSERT INTO users (id, email, password_hash, first_name, last_name, created_at) VALUES (?, ?, 'x', ?, ?, 0)")
        .bindAll(memberId(u), "member" + std::to_string(u) + "@bench.test", "Member" + std::to_string(u), "Bench")
        .run();
    conn.prepare("INSERT INTO org_members (org_id, user_id, role, joined_at) VALUES (?, ?, 'member', 0)")
        .bindAll(kBenchOrg, memberId(u))
        .run();
  }
  for (int c = 0; c < kBenchChannels; ++c) {
    // Every fourth channel is private with a quarter of the members.
    const bool isPublic = c % 4 != 3;
    conn.prepare("INSERT INTO channels (id, org_id, name, is_public, created_at) VALUES (?, ?, ?, ?, 0)")
        .bindAll(channelId(c), kBenchOrg, "channel-" + std::to_string(c), isPublic)
        .run();
    if (!isPublic) {
      for (int u = 0; u < kBenchMembers; u += 4) {
        conn.prepare("INSERT INTO channel_members (channel_id, user_id, joined_at) VALUES (?, ?, 0)")
            .bindAll(channelId(c), memberId(u))
            .run();
      }
    }
  }
  tx.commit();

  // Fixed seed: every run draws the same sequence of texts, channels and authors.
  std::mt19937 rng(27);
  std::uniform_int_distribution<int> channelPick(0, kBenchChannels - 1);
  std::uniform_int_distribution<int> memberPick(0, kBenchMembers - 1);
  std::uniform_int_distribution<int> lengthPick(4, 24);
  std::uniform_int_distribution<int> tailPick(0, 19'999);
  std::uniform_int_distribution<int> percent(0, 9'999);
  // Per-channel sequence, pre-incremented so each channel's messages number from 1.
  std::vector<std::int64_t> seqs(kBenchChannels, 0);
  // Timestamps 30,000 apart from this base: message i = 2 gets start + 60,000.
  const std::int64_t start = 1'700'000'000'000;
  constexpr int kBatch = 5'000;
  for (int done = 0; done < messages; done += kBatch) {
    db::Transaction batch(conn);
    auto insert = conn.prepare(
        "INSERT INTO messages (id, channel_id, seq, user_id, text, created_at) VALUES (?, ?, ?, ?, ?, ?)");
    // The last batch is cut at messages: 1,000 messages make a single batch of 1,000.
    for (int i = done; i < std::min(messages, done + kBatch); ++i) {
      std::string text = "<p>";
      const int words = lengthPick(rng);
      for (int w = 0; w < words; ++w) {
        if (w > 0) text += ' ';
        const int roll = percent(rng);
        // roll 0–2999 (30%) picks a common word by roll % 10, about 3% each; exactly 3000 (1 in
        // 10,000) picks a rare word; anything else is a tail token w0 to w19999.
        if (roll < 3'000) {
          text += kCommonWords[static_cast<std::size_t>(roll) % kCommonWords.size()];
        } else if (roll < 3'001) {
          text += kRareWords[static_cast<std::size_t>(tailPick(rng)) % kRareWords.size()];
        } else {
          text += "w" + std::to_string(tailPick(rng));
        }
      }
      text += "</p>";
      const int c = channelPick(rng);
      // Resets the statement so it can run again with the new bindings.
      insert.reset();
      insert.bindAll(util::newId(), channelId(c), ++seqs[static_cast<std::size_t>(c)], memberId(memberPick(rng)),
                     text, start + static_cast<std::int64_t>(i) * 30'000);
      insert.run();
    }
    batch.commit();
  }
}

}  // namespace

int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::warn);
  // Non-numeric arguments give 0 from atoi and so fall back to the floors: 1,000 messages and 10
  // runs.
  const int messages = argc > 1 ? std::max(1'000, std::atoi(argv[1])) : 200'000;
  const int runs = argc > 2 ? std::max(10, std::atoi(argv[2])) : 200;
  auto dir = std::filesystem::temp_directory_path() / ("corvane-search-bench-" + util::newId());
  std::filesystem::create_directories(dir);
  int status = 0;
  try {
    db::Database database(dir / "bench.db");
    // One connection serves both the build and every query.
    auto conn = database.lock();
    auto began = Clock::now();
    buildWorkspace(*conn, messages);
    const double buildSeconds = std::chrono::duration<double>(Clock::now() - began).count();
    // Rate over the whole build: 200,000 messages in 40 s prints 5000 messages/s.
    std::printf("search: indexed %d messages in %.1f s (%.0f messages/s)\n", messages, buildSeconds,
                messages / buildSeconds);

    struct BenchQuery {
      const char* label;
      std::vector<std::string> texts;  // taken in turn
    };
    std::vector<std::string> common, rare, prefixes, fromQueries, inQueries;
    for (const auto& w : kCommonWords) {
      common.push_back(w);
      prefixes.push_back(w.substr(0, 3));
      // common.size() is read after the push, so the words ask for member3, member6, ..., member30
      // and channel-2, channel-4, ..., channel-20; all those channel numbers are even, hence
      // public.
      fromQueries.push_back(w + " from:member" + std::to_string(common.size() * 3) + "@bench.test");
      inQueries.push_back(w + " in:channel-" + std::to_string(common.size() * 2));
    }
    for (const auto& w : kRareWords) rare.push_back(w);
    const std::vector<BenchQuery> queries{
        {"common word", common},
        {"two common words", {"release team", "deploy review", "meeting plan", "customer update"}},
        {"rare word", rare},
        {"prefix of a common word", prefixes},
        {"common word from: a member", fromQueries},
        {"common word in: a channel", inQueries},
        {"from: alone", {"from:member5@bench.test", "from:member9@bench.test"}},
        {"in: alone", {"in:channel-4", "in:channel-7"}},
    };
    // A member of the private channels, so the widest set is searched.
    const std::string reader = memberId(0);
    for (const auto& q : queries) {
      std::vector<double> ms;
      std::size_t hits = 0;
      for (int r = 0; r < runs; ++r) {
        // Texts are taken in turn by r % size, so a query with two texts alternates between them.
        const auto& text = q.texts[static_cast<std::size_t>(r) % q.texts.size()];
        auto t0 = Clock::now();
        // Only the search call is timed; hits adds each page's size so the average per run can be
        // printed.
        auto page = search::searchWorkspace(*conn, reader, kBenchOrg, text, search::kDefaultSearchLimit);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        hits += page.hits.size();
      }
      std::printf("search: %-28s p50 %7.2f ms  p99 %7.2f ms  (%d runs, %.1f results a page)\n", q.label,
                  percentile(ms, 0.5), percentile(ms, 0.99), runs, static_cast<double>(hits) / runs);
    }
  } catch (const std::exception& e) {
    // Errors from building or searching end up here. The database and its connection are already
    // destroyed with the try block, so the folder can be removed below.
    std::fprintf(stderr, "search: %s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return status;
}
