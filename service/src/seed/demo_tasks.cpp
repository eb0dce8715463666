/*
 * Seeds three demo task boards from the kBoards table. seedDemoTasks skips any board whose id
 * already exists; otherwise seedBoard writes the board, then its labels (on the "a301" board
 * only), its lists and its cards in table order, giving each card a creation activity and its
 * labels. Card ids, and list ids the table leaves out, are built by madeId from the board code and
 * a counter, so every run produces the same ids. After "Product launch", seedOnboardingDetails
 * adds a checklist, comments and a file to one card. Timestamps come from `now`: boards date from
 * 30 days back, and due dates fall on UTC day starts.
 */
#include "seed/demo_tasks.hpp"

#include <optional>
#include <string>
#include <vector>

#include "seed/demo.hpp"
#include "store/tasks.hpp"
#include "store/tasks_details.hpp"
#include "seed/demo_time.hpp"

namespace corvane::seed {

namespace {

using namespace demo_ids;

// Label names are matched against the labels created for the board; a name with no match is
// skipped.
struct SeedCard {
  const char* title;
  const char* assignee;             // nullptr: unassigned
  std::optional<int> dueInDays;     // from today, negative: overdue
  const char* description;          // nullptr: none
  std::vector<const char*> labels;  // label names of the board
};

struct SeedList {
  const char* id;  // nullptr: made up from the board
  const char* name;
  std::vector<SeedCard> cards;
};

// boardCode becomes the fourth group of every id madeId builds for this board.
struct SeedBoard {
  const char* id;
  const char* org;
  const char* name;
  const char* createdBy;
  const char* boardCode;  // for the card ids
  std::vector<SeedList> lists;
};

// Created only on the "a301" board, so labels on the other boards' cards would match nothing.
const std::vector<std::pair<const char*, const char*>> kLabels{
    {"Engineering", "#0c66e4"}, {"Design", "#9f8fef"}, {"Marketing", "#f5cd47"}, {"Urgent", "#f87168"}};

// A card's id number is its position across all lists of its board, counted from 1: "Finalize
// onboarding flow" is 7th, after six backlog cards, which is what kCardOnboarding names. Adding or
// moving cards ahead of it shifts that id.
const std::vector<SeedBoard> kBoards{
    {kBoardProductLaunch, kDemoCo, "Product launch", kAda, "a301",
     {{kListBacklog, "Backlog",
       {{"Write launch blog post", kMargaret, 10, "<p>Story of why we built it, with two customer quotes.</p>", {"Marketing"}},
        {"Record demo video", kGrace, 12, nullptr, {"Marketing"}},
        {"Prepare press kit", nullptr, std::nullopt, nullptr, {}},
        {"Update pricing page", kLinus, 14, "<p>New <strong>Team</strong> tier and yearly discount.</p>", {}},
        {"Collect customer quotes", kMargaret, std::nullopt, nullptr, {}},
        {"Plan launch webinar", kAda, 21, nullptr, {}}}},
      {kListInProgress, "In progress",
       {{"Finalize onboarding flow", kAda, -2, "<p>Three steps: workspace name, invite teammates, first channel.</p>",
         {"Design", "Urgent"}},
        {"Landing page copy", kMargaret, 3, "<p>Headline, three benefits, one call to action.</p>", {"Marketing"}},
        {"Set up analytics dashboards", kLinus, -1, nullptr, {"Engineering"}},
        {"Email announcement draft", kGrace, 5, nullptr, {}},
        {"Fix sign-up edge cases", kLinus, std::nullopt, "<p>Invitation links opened while signed in.</p>",
         {"Engineering", "Urgent"}}}},
      {kListReview, "Review",
       {{"App store screenshots", kGrace, 1, nullptr, {"Design"}},
        {"Release notes", kAda, std::nullopt, "<p>Everything since the beta, grouped by area.</p>", {}},
        {"Security review", kLinus, -5, nullptr, {"Engineering", "Urgent"}},
        {"Localization check", kMargaret, 4, nullptr, {}}}},
      {kListDone, "Done",
       {{"Choose launch date", kAda, std::nullopt, nullptr, {}},
        {"Beta feedback survey", kGrace, std::nullopt, nullptr, {}},
        {"Brand refresh", kMargaret, std::nullopt, nullptr, {"Design"}},
        {"Performance audit", kLinus, std::nullopt, nullptr, {"Engineering"}},
        {"Domain and DNS setup", kLinus, std::nullopt, nullptr, {}}}}}},
    {kBoardHiring, kDemoCo, "Hiring", kGrace, "a302",
     {{nullptr, "Applied",
       {{"Backend engineer: review applications", kGrace, 2, nullptr, {}},
        {"Product designer: portfolio screen", kAda, std::nullopt, nullptr, {}}}},
      {nullptr, "Interviewing",
       {{"Support lead: second round", kMargaret, 6, nullptr, {}}}},
      {nullptr, "Offer", {{"Data analyst: send offer", kGrace, -1, nullptr, {}}}}}},
    {kBoardOrbitMission, kOrbitLabs, "Mission control", kGrace, "a303",
     {{nullptr, "To do",
       {{"Telemetry alerts", kGrace, 3, nullptr, {}}, {"Ground station checklist", kAda, std::nullopt, nullptr, {}}}},
      {nullptr, "Doing", {{"Orbit simulation", kGrace, -1, "<p>Run the full two-week model.</p>", {}}}},
      {nullptr, "Done", {{"Launch window", kAda, std::nullopt, nullptr, {}}}}}},
};

// Pads n to 12 digits; e.g. "a302" with 901 gives "0d000000-0000-4000-a302-000000000901".
std::string madeId(const char* code, int n) {
  std::string digits = std::to_string(n);
  digits.insert(0, 12 - digits.size(), '0');
  return std::string("0d000000-0000-4000-") + code + "-" + digits;
}

// The onboarding card carries what the card details show: a checklist two
// thirds done, a conversation and a file.
void seedOnboardingDetails(db::Connection& conn, std::int64_t t) {
  // Items are timestamped t, t+1, t+2 to keep their order; the first two are ticked at t+10 and
  // t+11, leaving the third open.
  auto checklist = store::insertChecklist(conn, kCardOnboarding, "Launch checklist", kAda, t);
  const char* items[] = {"Wireframes approved", "Copy reviewed", "Usability test with five people"};
  for (int i = 0; i < 3; ++i) {
    auto item = store::insertChecklistItem(conn, checklist, items[i], kAda, t + i);
    if (i < 2) store::updateChecklistItem(conn, item, std::nullopt, true, t + 10 + i);
  }
  store::insertComment(conn, kCardOnboarding, "<p>The invite step feels long, can we make it skippable?</p>", kGrace,
                       t + 60000);
  store::insertComment(conn, kCardOnboarding, "<p>Good call, a <strong>Skip for now</strong> link is in.</p>", kAda,
                       t + 120000);
  // A fixed id with INSERT OR IGNORE writes the file row once; it has no url, only a storage key.
  const std::string fileId = "0d000000-0000-4000-8000-000000000391";
  conn.prepare(
          "INSERT OR IGNORE INTO files (id, org_id, uploaded_by, storage_key, url, name, size, content_type, created_at) "
          "VALUES (?, ?, ?, ?, NULL, ?, ?, ?, ?)")
      .bindAll(fileId, kDemoCo, kAda, "seed/onboarding-flow.pdf", "onboarding-flow.pdf", 48213, "application/pdf", t)
      .run();
  // The upload is recorded first, then the file is attached and logged, both at t+1000.
  store::recordCardUpload(conn, fileId, kCardOnboarding);
  store::attachFile(conn, kCardOnboarding, fileId, t + 1000);
  store::addActivity(conn, kCardOnboarding, kAda, "attached onboarding-flow.pdf", t + 1000);
}

void seedBoard(db::Connection& conn, const SeedBoard& b, std::int64_t created, std::int64_t today) {
  store::insertBoard(conn, store::TaskBoard{b.id, b.org, b.name, b.createdBy, created, created});
  std::vector<std::pair<std::string, std::string>> labelIds;  // name, id
  // Compares string contents, not pointer identity.
  if (b.boardCode == std::string("a301")) {
    for (const auto& [name, color] : kLabels) {
      labelIds.emplace_back(name, store::insertLabel(conn, store::NewLabel{b.id, name, color, b.createdBy}, created));
    }
  }
  int cardNumber = 0;
  int listNumber = 0;
  for (const auto& l : b.lists) {
    ++listNumber;
    // Lists sit at multiples of kTaskPositionStep; a missing id uses 900 + the list number, so
    // Hiring's "Applied" gets ...a302-000000000901.
    store::TaskList list{l.id ? l.id : madeId(b.boardCode, 900 + listNumber), b.id, l.name,
                         store::kTaskPositionStep * listNumber, created, created};
    store::insertList(conn, list);
    int inList = 0;
    for (const auto& c : l.cards) {
      ++cardNumber;
      ++inList;
      // cardNumber runs across every list, so ids stay unique within the board and creation times
      // fall a minute apart, e.g. the 7th card at created + 7 min.
      std::int64_t at = created + cardNumber * 60000;
      // A due date is today's UTC midnight plus dueInDays days; e.g. −2 lands two days in the
      // past, so the card shows as overdue.
      store::TaskCard card{madeId(b.boardCode, cardNumber),
                           b.id,
                           list.id,
                           c.title,
                           c.description ? std::optional<std::string>(c.description) : std::nullopt,
                           c.assignee ? std::optional<std::string>(c.assignee) : std::nullopt,
                           c.dueInDays ? std::optional<std::int64_t>(today + *c.dueInDays * kDayMs) : std::nullopt,
                           store::kTaskPositionStep * inList,
                           b.createdBy,
                           at,
                           at};
      store::insertCard(conn, card);
      store::addActivity(conn, card.id, b.createdBy, "added this card to " + list.name, at);
      for (const char* name : c.labels) {
        for (const auto& [labelName, labelId] : labelIds) {
          if (labelName == name) store::addCardLabel(conn, card.id, labelId, at);
        }
      }
    }
  }
}

}  // namespace

void seedDemoTasks(db::Connection& conn, std::int64_t now) {
  // Due dates fall on the start of a UTC day, as a calendar choice would.
  const std::int64_t today = now - now % kDayMs;
  // Each board is created 1, 2 or 3 s after this base. The offset grows even when a board is
  // skipped, so the times do not depend on which boards already exist.
  const std::int64_t created = now - 30 * kDayMs;
  std::int64_t offset = 0;
  for (const auto& b : kBoards) {
    offset += 1000;
    // An existing board is left whole: its lists, cards and details are not filled in.
    if (store::findBoard(conn, b.id)) continue;
    seedBoard(conn, b, created + offset, today);
    // Twenty minutes after the base time, later than the onboarding card's own creation at about
    // +7 minutes.
    if (b.id == std::string(kBoardProductLaunch)) seedOnboardingDetails(conn, created + 20 * 60000);
  }
}

}  // namespace corvane::seed
