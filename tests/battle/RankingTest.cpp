// The battle ranking: the name order after destructions, the death marks, the
// animation's timing, rows added for more tanks than rows, and the reset.
#include "TestEnv.h"
#include "battle/RankingManager.h"
#include "content/RankingList.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"

using namespace platform;
using namespace Quavel;

namespace {

// Drives the ranking list through whole battles and compares what the rows show with what the
// manager has counted. Start resets the list and hands it the names, Destroy reports a kill and
// waits out the animation, and Rows and Grey read the visible result from top to bottom. The
// manager's own order and death count change at once, while the row texts follow later in the
// slide, so tests about timing call UpdateRankingList themselves and step the frames.
class RankingTest : public tftest::SceneTest {
protected:
    // The base SetUp has to run first, as the lines after it already use the scene. The list
    // starts with four rows, which the tests for hidden and added rows depend on.
    void SetUp() override {
        SceneTest::SetUp();
        scene->GetOrAddSystem<ui::UISystem>();
        canvas = ui::CreateCanvas(*scene, "MenuGame");
        ranking = content::BuildRankingList(*canvas, 4);
    }
    // The reset comes first so that one test can start several battles on the same rows. The
    // player's name is placed after the enemies.
    void Start(std::vector<std::string> enemies, std::string player) {
        ranking->ResetEverything();
        ranking->SetUpNameList(enemies, player);
        ranking->SetUpItemList();
        Frames(1);
    }
    // Returns only after the slide is over, so kills made through it never overlap.
    void Destroy(const std::string& name) {
        ranking->UpdateRankingList(name);
        Frames(150);  // 2.5 s: renamed and back in place
    }
    // Reads the text on the rows, not rankNameList, so it still gives the old order until the
    // rename. Rows not used in this battle are skipped.
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (auto& r : ranking->itemRankList)
            if (r->activeInGame) out.push_back(r->textName->text);
        return out;
    }
    // Uses the same filter as Rows, so entry i of both lists describes the same row.
    std::vector<bool> Grey() const {
        std::vector<bool> out;
        for (auto& r : ranking->itemRankList)
            if (r->activeInGame) out.push_back(r->iconDeath->activeSelf());
        return out;
    }

    Node* canvas = nullptr;
    RankingManager* ranking = nullptr;
};

using Names = std::vector<std::string>;

// Each newly destroyed tank goes to the top of the dead block, just under the last survivor. After
// Razor and then Skull, the order is Onyx, Me, Skull, Razor.
TEST_F(RankingTest, DeadGoBelowTheSurvivorsMostRecentFirst) {
    Start({"Skull", "Razor", "Onyx"}, "Me");
    EXPECT_EQ(Rows(), (Names{"Skull", "Razor", "Onyx", "Me"}));
    EXPECT_EQ(ranking->deadCount, 0);

    struct Step {
        const char* destroyed;
        Names rows;
        std::vector<bool> grey;
    } steps[] = {
        {"Razor", {"Skull", "Onyx", "Me", "Razor"}, {false, false, false, true}},
        {"Skull", {"Onyx", "Me", "Skull", "Razor"}, {false, false, true, true}},
        {"Onyx", {"Me", "Onyx", "Skull", "Razor"}, {false, true, true, true}},
    };
    int dead = 0;
    for (auto& s : steps) {
        Destroy(s.destroyed);
        EXPECT_EQ(Rows(), s.rows) << s.destroyed;
        EXPECT_EQ(Grey(), s.grey) << s.destroyed;
        EXPECT_EQ(ranking->rankNameList, s.rows);
        EXPECT_EQ(ranking->deadCount, ++dead);
    }
    auto* last = ranking->itemRankList[3].get();
    EXPECT_EQ(last->bgImg->color, RankItem::kDeadColor);
    // A dead row loses its rank number as well as changing colour.
    EXPECT_FALSE(last->textRank->node().activeSelf());
    EXPECT_NE(ranking->itemRankList[0]->bgImg->color, RankItem::kDeadColor);
}

// A kill is reported by name alone, so with two tanks called Bobby the upper one moves down and
// the other keeps its place among the survivors.
TEST_F(RankingTest, SameNicknameMovesTheFirstOne) {
    Start({"Bobby", "Hex99", "Bobby"}, "Me");
    Destroy("Bobby");
    EXPECT_EQ(Rows(), (Names{"Hex99", "Bobby", "Me", "Bobby"}));
    EXPECT_EQ(Grey(), (std::vector<bool>{false, false, false, true}));
}

TEST_F(RankingTest, RowsSlideOutRenameAtOneAndAHalfSecondsAndComeBack) {
    Start({"Skull", "Razor", "Onyx"}, "Me");
    std::vector<float> home;
    // Resting positions are taken before the kill, since the slide moves these same nodes.
    for (auto& r : ranking->itemRankList) home.push_back(r->bgImg->node().position().x);
    ranking->UpdateRankingList("Razor");
    Frames(42);  // 0.7 s: the top row left at 0.1 s and is well out; the bottom one waits
    EXPECT_GT(ranking->itemRankList[0]->bgImg->node().position().x, home[0] + 100);
    EXPECT_FLOAT_EQ(ranking->itemRankList[3]->bgImg->node().position().x, home[3]);
    EXPECT_EQ(Rows()[1], "Razor") << "names change only at 1.5 s";
    Frames(48);  // 1.5 s
    EXPECT_EQ(Rows()[1], "Onyx");
    // Brings the total to 180 frames, 3 s after the kill, by which time each row must be back
    // where it started.
    Frames(90);
    for (size_t i = 0; i < home.size(); ++i)
        EXPECT_NEAR(ranking->itemRankList[i]->bgImg->node().position().x, home[i], 0.01f) << i;
}

TEST_F(RankingTest, ExtraRowsHiddenAndMissingRowsAdded) {
    Start({"Onyx"}, "Me");
    EXPECT_EQ(Rows(), (Names{"Onyx", "Me"}));
    EXPECT_FALSE(ranking->itemRankList[2]->node().activeSelf());
    EXPECT_FALSE(ranking->itemRankList[3]->node().activeSelf());
    Destroy("Onyx");
    EXPECT_EQ(Rows(), (Names{"Me", "Onyx"}));

    // Six tanks on four rows: two rows are added below, numbered on.
    Start({"A", "B", "C", "D", "E"}, "Me");
    // An assertion that stops the test here, because the lines below index row 5.
    ASSERT_EQ(ranking->itemRankList.size(), 6u);
    EXPECT_EQ(Rows(), (Names{"A", "B", "C", "D", "E", "Me"}));
    EXPECT_EQ(ranking->itemRankList[5]->textRank->text, "6");
    EXPECT_LT(ranking->itemRankList[5]->node().position().y,
              ranking->itemRankList[4]->node().position().y);
    Destroy("A");
    Destroy("E");
    // E died after A, so it stands above A, and the added rows take part in the order like the
    // first four.
    EXPECT_EQ(Rows(), (Names{"B", "C", "D", "Me", "E", "A"}));
    EXPECT_EQ(Grey(), (std::vector<bool>{false, false, false, false, true, true}));
}

// Skull's death leaves the third row marked as dead. The second battle uses that row again for Me,
// so leftover colour, icon or hidden rank number would show up here.
TEST_F(RankingTest, ResetStartsEveryBattleClean) {
    Start({"Skull", "Razor"}, "Me");
    Destroy("Skull");
    Start({"Onyx", "Olivia"}, "Me");
    EXPECT_EQ(ranking->deadCount, 0);
    EXPECT_TRUE(ranking->deadList.empty());
    EXPECT_EQ(Rows(), (Names{"Onyx", "Olivia", "Me"}));
    EXPECT_EQ(Grey(), (std::vector<bool>{false, false, false}));
    for (auto& r : ranking->itemRankList) {
        // Three names on four rows leave one row out of play, and its look is not checked.
        if (!r->activeInGame) continue;
        EXPECT_TRUE(r->textRank->node().activeSelf());
        EXPECT_EQ(r->bgImg->color, r->originalColor);
    }
}

// A destruction counts the moment the map reports it; only the rows wait for the
// slide. Hiding the screen (the player destroyed meanwhile) stops the rename, never
// the count: the defeat screen's trophies, consolation parts and place rely on it.
TEST_F(RankingTest, ADeathCountsAtOnceAndHidingTheScreenStopsOnlyTheRename) {
    Start({"Skull", "Razor"}, "Me");
    ranking->UpdateRankingList("Skull");
    EXPECT_EQ(ranking->deadCount, 1);
    EXPECT_EQ(ranking->rankNameList, (Names{"Razor", "Me", "Skull"}));
    // Half a second, well before the rename at 1.5 s, so the second kill arrives while the first
    // slide is still running.
    Frames(30);
    ranking->UpdateRankingList("Razor");  // a second kill before the first rename
    EXPECT_EQ(ranking->deadCount, 2);
    EXPECT_EQ(Rows(), (Names{"Skull", "Razor", "Me"})) << "the rows wait for the slide";
    // Runs 2.5 s past the second kill; the rows then show both deaths in one consistent order.
    Frames(150);
    EXPECT_EQ(Rows(), (Names{"Me", "Razor", "Skull"}));
    EXPECT_EQ(Grey(), (std::vector<bool>{false, true, true}));

    Start({"Skull", "Razor"}, "Me");
    ranking->UpdateRankingList("Skull");
    Frames(30);
    canvas->SetActive(false);
    // The screen was hidden at 0.5 s, and these 2 s pass the moment when the rename would have
    // come. Rows can still read the list because hiding the canvas leaves each row's activeInGame
    // set.
    Frames(120);
    EXPECT_EQ(ranking->deadCount, 1);
    EXPECT_EQ(ranking->rankNameList, (Names{"Razor", "Me", "Skull"}));
    EXPECT_EQ(Rows(), (Names{"Skull", "Razor", "Me"})) << "the rename was stopped";
}

}  // namespace
