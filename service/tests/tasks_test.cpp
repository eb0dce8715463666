// Task boards against a real service with the demo workspaces.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "seed/demo.hpp"
#include "seed/demo_tasks.hpp"
#include "store/tasks.hpp"
#include "support.hpp"
#include "ws_client.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;

struct Case {
  std::string name;
  std::string method;
  std::string target;
  std::optional<json> body;
  int status;
  std::string error = {};  // expected `error` text, when set
  std::function<void(const json&)> check = nullptr;
};

void runCases(TestServer& server, const std::string& token, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = server.call(c.method, "/chat" + c.target, c.body, token);
    EXPECT_EQ(res.status, c.status) << res.body;
    if (res.status >= 400) {
      EXPECT_TRUE(res.json().contains("error")) << res.body;
    }
    if (!c.error.empty()) {
      EXPECT_EQ(res.json().value("error", ""), c.error);
    }
    if (c.check) c.check(res.json());
  }
}

std::string createBoard(TestServer& server, const std::string& token, const std::string& name) {
  auto res = server.call("POST", "/chat/task-boards", json{{"name", name}}, token);
  EXPECT_EQ(res.status, 201) << res.body;
  return res.json()["board"]["id"];
}

std::string createList(TestServer& server, const std::string& token, const std::string& boardId,
                       const std::string& name) {
  auto res = server.call("POST", "/chat/task-boards/" + boardId + "/lists", json{{"name", name}}, token);
  EXPECT_EQ(res.status, 201) << res.body;
  return res.json()["list"]["id"];
}

json createCard(TestServer& server, const std::string& token, const std::string& listId, const std::string& title) {
  auto res = server.call("POST", "/chat/task-lists/" + listId + "/cards", json{{"title", title}}, token);
  EXPECT_EQ(res.status, 201) << res.body;
  return res.json()["card"];
}

TEST(TaskBoards, RequestsAndAnswers) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto board = createBoard(server, ada, "Scratch");
  auto todo = createList(server, ada, board, "To do");
  auto card = createCard(server, ada, todo, "First")["id"].get<std::string>();
  auto other = createBoard(server, ada, "Elsewhere");
  auto foreignList = createList(server, ada, other, "Foreign");
  const std::string longName(121, 'n');
  const std::string longTitle(501, 't');
  const std::string cardPath = "/task-cards/" + card;

  runCases(server, ada, {
      {"boards oldest first", "GET", "/task-boards", std::nullopt, 200, "",
       [&](const json& b) {
         ASSERT_GE(b["boards"].size(), 4u);
         EXPECT_EQ(b["boards"][0]["name"], "Product launch");
         EXPECT_EQ(b["boards"].back()["name"], "Elsewhere");
       }},
      {"board name trimmed", "PATCH", "/task-boards/" + board, json{{"name", "  Renamed  "}}, 200, "",
       [](const json& b) { EXPECT_EQ(b["board"]["name"], "Renamed"); }},
      {"blank board name", "POST", "/task-boards", json{{"name", "   "}}, 400, "Board name is required"},
      {"board name of 121 characters", "POST", "/task-boards", json{{"name", longName}}, 400},
      {"board name of 120 multi-byte characters fits", "PATCH", "/task-boards/" + board,
       json{{"name", [] { std::string s; for (int i = 0; i < 120; ++i) s += "é"; return s; }()}}, 200},
      {"list name of 121 characters", "POST", "/task-boards/" + board + "/lists", json{{"name", longName}}, 400},
      {"second list after the first", "POST", "/task-boards/" + board + "/lists", json{{"name", "Doing"}}, 201, "",
       [](const json& b) { EXPECT_EQ(b["list"]["position"], 2048.0); }},
      {"second card after the first", "POST", "/task-lists/" + todo + "/cards", json{{"title", "Second"}}, 201, "",
       [](const json& b) { EXPECT_EQ(b["card"]["position"], 2048.0); }},
      {"card title of 501 characters", "POST", "/task-lists/" + todo + "/cards", json{{"title", longTitle}}, 400},
      {"list position not a number", "PATCH", "/task-lists/" + todo, json{{"position", "12"}}, 400},
      {"move to another board's list", "POST", cardPath + "/move", json{{"toListId", foreignList}, {"position", 1}},
       400},
      {"move without a position", "POST", cardPath + "/move", json{{"toListId", todo}}, 400},
      {"assignee not a member", "PATCH", cardPath, json{{"assigneeId", "nobody"}}, 400},
      {"due date not an integer", "PATCH", cardPath, json{{"dueDate", 1.5}}, 400},
      {"due date as text", "PATCH", cardPath, json{{"dueDate", "tomorrow"}}, 400},
      {"fields set, null clears", "PATCH", cardPath,
       json{{"assigneeId", ids::kGrace}, {"dueDate", 1700000000000}, {"description", "<p>Hi</p>"}}, 200, "",
       [](const json& b) {
         EXPECT_EQ(b["card"]["assigneeId"], ids::kGrace);
         EXPECT_EQ(b["card"]["dueDate"], 1700000000000);
         EXPECT_EQ(b["card"]["title"], "First");
       }},
      {"null clears", "PATCH", cardPath, json{{"assigneeId", nullptr}, {"description", "<p>&nbsp;</p>"}}, 200, "",
       [](const json& b) {
         EXPECT_TRUE(b["card"]["assigneeId"].is_null());
         EXPECT_TRUE(b["card"]["description"].is_null());
         EXPECT_EQ(b["card"]["dueDate"], 1700000000000);
       }},
      {"unknown label colour", "POST", cardPath + "/labels", json{{"name", "Bug"}, {"color", "#123456"}}, 400},
      {"label of another board", "POST", cardPath + "/labels", json{{"labelId", "missing"}}, 400},
      {"new label on the card and the board", "POST", cardPath + "/labels", json{{"name", "Bug"}, {"color", "#f87168"}},
       200, "",
       [](const json& b) {
         EXPECT_EQ(b["details"]["labels"].size(), 1u);
         EXPECT_EQ(b["details"]["availableLabels"].size(), 1u);
         EXPECT_EQ(b["details"]["labels"][0]["color"], "#f87168");
       }},
      {"checklist with the default title", "POST", cardPath + "/checklists", json::object(), 200, "",
       [](const json& b) {
         EXPECT_EQ(b["details"]["checklists"][0]["title"], "Checklist");
         EXPECT_EQ(b["details"]["checklists"][0]["position"], 1024.0);
       }},
      {"blank checklist title", "POST", cardPath + "/checklists", json{{"title", " "}}, 400},
      {"blank comment once tags are removed", "POST", cardPath + "/comments", json{{"body", "<p> &nbsp; </p>"}}, 400},
      {"comment over 20,000 characters", "POST", cardPath + "/comments",
       json{{"body", "<p>" + std::string(20001, 'c') + "</p>"}}, 400},
      {"comment", "POST", cardPath + "/comments", json{{"body", "<p>one</p>"}}, 200},
      {"comments newest first", "POST", cardPath + "/comments", json{{"body", "<p>two</p>"}}, 200, "",
       [](const json& b) {
         EXPECT_EQ(b["details"]["comments"][0]["body"], "<p>two</p>");
         EXPECT_EQ(b["details"]["comments"][1]["body"], "<p>one</p>");
         EXPECT_EQ(b["details"]["activities"][0]["message"], "added the checklist Checklist");
       }},
      {"attachment never uploaded", "POST", cardPath + "/attachments", json{{"attachmentId", "nope"}}, 400},
      {"unknown card", "GET", "/task-cards/missing/details", std::nullopt, 404},
      {"delete card", "DELETE", cardPath, std::nullopt, 204},
      {"deleted card is gone", "PATCH", cardPath, json{{"title", "x"}}, 404},
      {"delete board", "DELETE", "/task-boards/" + other, std::nullopt, 204},
      {"its lists went with it", "POST", "/task-lists/" + foreignList + "/cards", json{{"title", "x"}}, 404},
  });
}

TEST(TaskBoards, ChecklistItemsAndComments) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto details = server.call("GET", std::string("/chat/task-cards/") + ids::kCardOnboarding + "/details", std::nullopt, ada)
                     .json()["details"];
  auto items = details["checklists"][0]["items"];
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2]["checked"], false);
  auto itemPath = "/task-checklist-items/" + items[2]["id"].get<std::string>();
  auto commentOfGrace = details["comments"][1]["id"].get<std::string>();
  runCases(server, linus, {
      {"checked must be a boolean", "PATCH", itemPath, json{{"checked", "yes"}}, 400},
      {"nothing to change", "PATCH", itemPath, json::object(), 400},
      {"check the last item", "PATCH", itemPath, json{{"checked", true}}, 200, "",
       [](const json& b) { EXPECT_EQ(b["details"]["checklists"][0]["items"][2]["checked"], true); }},
      {"a member may not delete another's comment", "DELETE", "/task-card-comments/" + commentOfGrace, std::nullopt,
       403},
  });
  runCases(server, grace, {
      {"its author may", "DELETE", "/task-card-comments/" + commentOfGrace, std::nullopt, 200, "",
       [](const json& b) { EXPECT_EQ(b["details"]["comments"].size(), 1u); }},
  });
}

TEST(TaskBoards, AnotherWorkspacesItemsAreNotFound) {
  TestServer server;
  auto orbit = server.tokenFor("ada@demo.test", ids::kOrbitLabs);
  const std::string card = ids::kCardOnboarding;
  runCases(server, orbit, {
      {"card details", "GET", "/task-cards/" + card + "/details", std::nullopt, 404},
      {"card change", "PATCH", "/task-cards/" + card, json{{"title", "Mine now"}}, 404},
      {"card move", "POST", "/task-cards/" + card + "/move", json{{"toListId", ids::kListDone}, {"position", 1}}, 404},
      {"board", "GET", std::string("/task-boards/") + ids::kBoardProductLaunch, std::nullopt, 404},
      {"list", "DELETE", std::string("/task-lists/") + ids::kListBacklog, std::nullopt, 404},
      {"own boards only", "GET", "/task-boards", std::nullopt, 200, "",
       [](const json& b) {
         ASSERT_EQ(b["boards"].size(), 1u);
         EXPECT_EQ(b["boards"][0]["name"], "Mission control");
       }},
  });
}

TEST(TaskBoards, MovesReachTheWorkspaceOnly) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  WsClient grace(server.port()), orbit(server.port());
  grace.authenticate(server.tokenFor("grace@demo.test", ids::kDemoCo));
  orbit.authenticate(server.tokenFor("grace@demo.test", ids::kOrbitLabs));

  auto res = server.call("POST", std::string("/chat/task-cards/") + ids::kCardOnboarding + "/move",
                         json{{"toListId", ids::kListReview}, {"position", 512.5}}, ada);
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.json()["card"]["position"], 512.5);

  auto moved = grace.waitFor("task-card-moved");
  ASSERT_TRUE(moved);
  EXPECT_EQ((*moved)["actorId"], ids::kAda);
  EXPECT_EQ((*moved)["card"]["listId"], ids::kListReview);
  auto details = grace.waitFor("task-card-details-updated");
  ASSERT_TRUE(details);
  EXPECT_EQ((*details)["cardId"], ids::kCardOnboarding);
  EXPECT_EQ((*details)["boardId"], ids::kBoardProductLaunch);
  EXPECT_FALSE(orbit.waitFor("task-card-moved", WsClient::Ms(400)));

  auto activity = server.call("GET", std::string("/chat/task-cards/") + ids::kCardOnboarding + "/details",
                              std::nullopt, ada).json()["details"]["activities"][0]["message"];
  EXPECT_EQ(activity, "moved this card from In progress to Review");
}

TEST(TaskBoards, PositionsOutsideTheirGapRenumberTheList) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto board = createBoard(server, ada, "Dense");
  auto list = createList(server, ada, board, "Only");
  std::vector<std::string> cards;
  for (auto title : {"a", "b", "c"}) cards.push_back(createCard(server, ada, list, title)["id"]);
  WsClient grace(server.port());
  grace.authenticate(server.tokenFor("grace@demo.test", ids::kDemoCo));

  // Between a (1024) and b (2048): kept as sent, nothing else changes.
  auto kept = server.call("POST", "/chat/task-cards/" + cards[2] + "/move", json{{"toListId", list}, {"position", 1536}}, ada);
  EXPECT_EQ(kept.json()["card"]["position"], 1536.0);
  // Equal to a's position: not strictly between neighbours, so the list is
  // numbered again (c next to a, which of the two first goes by id).
  auto renumbered = server.call("POST", "/chat/task-cards/" + cards[2] + "/move",
                                json{{"toListId", list}, {"position", 1024}}, ada);
  ASSERT_EQ(renumbered.status, 200) << renumbered.body;

  auto loaded = server.call("GET", "/chat/task-boards/" + board, std::nullopt, ada).json();
  std::map<std::string, double> positions;
  for (const auto& c : loaded["cards"]) positions[c["title"]] = c["position"];
  EXPECT_EQ(positions["b"], 3072);
  EXPECT_EQ(std::set<double>({positions["a"], positions["c"]}), (std::set<double>{1024, 2048}));
  EXPECT_EQ(renumbered.json()["card"]["position"], positions["c"]);
  // The sibling that moved is published so other clients follow.
  bool siblingSeen = false;
  while (auto event = grace.waitFor("task-card-updated", WsClient::Ms(1000))) {
    if ((*event)["card"]["title"] == "b" && (*event)["card"]["position"] == 3072.0) siblingSeen = true;
  }
  EXPECT_TRUE(siblingSeen);
}

TEST(TaskPositions, PlaceAmongSiblings) {
  using Order = std::vector<std::pair<std::string, double>>;
  struct Row {
    const char* name;
    Order siblings;
    double position;
    Order expected;
    bool renumbered;
  };
  std::vector<Row> rows{
      {"into an empty list", {}, 1024, {{"m", 1024}}, false},
      {"strictly between", {{"a", 1024}, {"b", 2048}}, 1536, {{"a", 1024}, {"m", 1536}, {"b", 2048}}, false},
      {"before the first", {{"a", 1024}}, 512, {{"m", 512}, {"a", 1024}}, false},
      {"equal to a neighbour", {{"a", 1024}, {"b", 2048}}, 2048, {{"a", 1024}, {"b", 2048}, {"m", 3072}}, true},
      {"ties go by id", {{"z", 1024}, {"a", 1024}}, 1024, {{"a", 1024}, {"m", 2048}, {"z", 3072}}, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto placement = store::placeAmong(r.siblings, "m", r.position);
    EXPECT_EQ(placement.order, r.expected);
    EXPECT_EQ(placement.renumbered, r.renumbered);
  }
}

TEST(TaskSeed, ProductLaunchBoard) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto board = server.call("GET", std::string("/chat/task-boards/") + ids::kBoardProductLaunch, std::nullopt, ada).json();
  std::vector<std::string> lists;
  for (const auto& l : board["lists"]) lists.push_back(l["name"]);
  EXPECT_EQ(lists, (std::vector<std::string>{"Backlog", "In progress", "Review", "Done"}));
  EXPECT_EQ(board["cards"].size(), 20u);
  auto details = server.call("GET", std::string("/chat/task-cards/") + ids::kCardOnboarding + "/details",
                             std::nullopt, ada).json()["details"];
  EXPECT_EQ(details["labels"].size(), 2u);
  EXPECT_EQ(details["attachments"].size(), 1u);
  EXPECT_EQ(details["comments"].size(), 2u);
}

}  // namespace
}  // namespace corvane::testing
