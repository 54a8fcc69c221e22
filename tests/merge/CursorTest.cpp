// Drag and drop through scripted pointer input in the game's own home scene: the
// script aims at slots, the trash bin and forge slots by name, through the main camera.
#include "TestEnv.h"
#include "content/GameScene.h"
#include "flow/Cam.h"
#include "flow/Game.h"
#include "forge/ForgeMenu.h"
#include "forge/ForgeSlot.h"
#include "merge/GridManagerExample.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridCursor.h"
#include "merge/MergeGridObject.h"
#include "merge/MergeGridSlot.h"
#include "merge/SO_MergeDatas.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/resources/Resources.h"
#include "platform/script/ScriptedInput.h"
#include "platform/ui/UI.h"

using namespace platform;
using namespace Quavel;

namespace {

constexpr auto Cube = MergeFamily::CubeTest;

class CursorTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Log::SetQuiet(true);
        Resources::SetRoot(TF_SOURCE_ASSETS);
        SO_MergeDatas::SetInstance(nullptr);
        scene->GetOrAddSystem<InputSystem>();
        scene->GetOrAddSystem<ui::UISystem>();
        // Not a first launch: the chest's gift would otherwise land in the first cell
        // in the middle of a drag.
        Prefs::Current().SetInt("FirstLaunch1", 1);
        ASSERT_TRUE(content::BuildGameScene(*scene).ok());
        host = GridManagerExample::Instance.get();
        ASSERT_NE(host, nullptr);
        grid = host->_grid.get();
        cursor = host->_cursor.get();
        ASSERT_TRUE(grid && cursor);
        Frames(2);  // the home entry has run
    }
    void TearDown() override {
        SceneTest::TearDown();
        Log::SetQuiet(false);
    }

    int TierAt(int x, int y) {
        MergeGridSlot* s = grid->GetSlot(x, y, true);
        return s && !s->IsEmpty() ? s->gridObject()->tier() : -1;
    }

    GridManagerExample* host = nullptr;
    MergeGrid* grid = nullptr;
    MergeGridCursor* cursor = nullptr;
};

// The scene builder hands the cursor the camera rig's camera, its fallback when no
// main camera is found.
TEST_F(CursorTest, TheSceneHandsTheCursorTheRigsCamera) {
    Cam* rig = scene->FindObjectOfType<Cam>(true);
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(rig->qvCamera.get(), nullptr);
    EXPECT_EQ(cursor->rigCamera.get(), rig->qvCamera.get());
}

TEST_F(CursorTest, DragOntoAnEqualPartMergesIntoTheNextTier) {
    grid->Add(Cube, 1, 0, 0);
    grid->Add(Cube, 1, 1, 0);
    PlayScript(R"(drag @"Slot 1,0" @"Slot 0,0")");
    EXPECT_EQ(TierAt(0, 0), 2);
    EXPECT_EQ(TierAt(1, 0), -1);
    EXPECT_EQ(grid->CountItems(), 1);
    EXPECT_EQ(scene->FindObjectsOfType<MergeGridObject>().size(), 1u);
    const std::string saved = Prefs::Current().GetString("MergeGrid01");
    EXPECT_EQ(saved.find(R"("tier":1)"), std::string::npos) << saved;
}

// Drops that change nothing, or move: where the dragged part ends and what is left.
TEST_F(CursorTest, DropsOnTheBoard) {
    struct Case {
        const char* what;
        int targetTier;  // -1: the target cell is empty
        const char* script;
        int tierAtSource, tierAtTarget;
    } cases[] = {
        {"onto an unequal part springs back", 2, R"(drag @"Slot 1,0" @"Slot 0,0")", 1, 2},
        {"onto an empty cell moves", -1, R"(drag @"Slot 1,0" @"Slot 0,0")", -1, 1},
        {"onto its own cell springs back", -1, R"(drag @"Slot 1,0" @"Slot 1,0")", 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid->Load();  // no save yet on the first pass; later passes restore nothing
        for (int x = 0; x < 2; ++x) grid->GetSlot(x, 0, true)->UnsetGridObject(true);
        Frames(1);
        if (c.targetTier >= 0) grid->Add(Cube, c.targetTier, 0, 0);
        MergeGridObject* dragged = grid->Add(Cube, 1, 1, 0);
        PlayScript(c.script);
        EXPECT_EQ(TierAt(1, 0), c.tierAtSource);
        EXPECT_EQ(TierAt(0, 0), c.tierAtTarget);
        ASSERT_TRUE(dragged->gridSlot());
        EXPECT_EQ(dragged->node().localPosition(), vec3(0.f)) << "back at a slot centre";
        EXPECT_FALSE(cursor->isHoldingObject());
    }
}

TEST_F(CursorTest, TapStaysATap) {
    MergeGridObject* item = grid->Add(Cube, 3, 2, 1);
    int taps = 0, releases = 0;
    item->onReleaseClick.Subscribe([&] { ++taps; });
    item->onReleaseHold.Subscribe([&] { ++releases; });
    PlayScript(R"(tap @"Slot 2,1")");
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(TierAt(2, 1), 3);
    EXPECT_EQ(item->node().localPosition(), vec3(0.f));
}

TEST_F(CursorTest, PressOnAnEmptyCellHoldsNothing) {
    std::vector<MergeGridObject*> clicked, released;
    cursor->onClick.Subscribe([&](MergeGridObject* o) { clicked.push_back(o); });
    cursor->onRelease.Subscribe([&](MergeGridObject* o) { released.push_back(o); });
    PlayScript(R"(drag @"Slot 2,2" @"Slot 0,0")");
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], nullptr);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], nullptr);
    EXPECT_EQ(grid->CountItems(), 0);
}

TEST_F(CursorTest, DragOntoTheTrashDestroysThePart) {
    Ref<MergeGridObject> item = grid->Add(Cube, 4, 3, 0);
    ForgeMenu* forge = QVBehaviour::GAME->menuForge.get();
    ASSERT_NE(forge, nullptr);
    bool lit = false;  // the forge's bin grew while the part pointed at it
    scene->onFrameEnd.Subscribe([&] { lit = lit || forge->binIsScaled; });
    PlayScript(R"(drag @"Slot 3,0" @TrashBin)");
    EXPECT_FALSE(item);
    EXPECT_EQ(TierAt(3, 0), -1);
    EXPECT_TRUE(lit) << "the bin lights while a part points at it";
    Node* shred = QVBehaviour::GAME->bin->Find("Shred");
    ASSERT_NE(shred, nullptr) << "the shredder plays at the bin";
    Node* bin = scene->Find("TrashBin");
    EXPECT_LT(glm::distance(shred->position(), bin->position()), 1e-3f);
    EXPECT_FALSE(forge->binIsScaled) << "the bin's highlight ends with the drop";
}

TEST_F(CursorTest, DragOntoAFreeForgeSlotEquipsIt) {
    ForgeMenu* forge = QVBehaviour::GAME->menuForge.get();
    ASSERT_TRUE(forge && !forge->slots.empty());
    ForgeSlot* canon = forge->slots[0].get();
    ASSERT_TRUE(canon->IsEmpty());
    MergeGridObject* item = grid->Add(Cube, 2, 0, 0);
    PlayScript("drag @\"Slot 0,0\" @\"" + canon->node().name + "\"");
    EXPECT_EQ(canon->currentHeldObject.get(), item);
    EXPECT_EQ(TierAt(0, 0), -1);
    EXPECT_EQ(item->forgeSlot.get(), canon);

    // And out again onto an empty cell: the forge link is cleared.
    PlayScript("drag @\"" + canon->node().name + "\" @\"Slot 3,3\"");
    EXPECT_TRUE(canon->IsEmpty());
    EXPECT_EQ(TierAt(3, 3), 2);
    EXPECT_EQ(item->forgeSlot.get(), nullptr);
}

TEST_F(CursorTest, DevKeysAndScriptedDragLeaveOneTierOnePart) {
    PlayScript("key c\nframes 2\nkey c\nframes 2\ndrag @\"Slot 1,0\" @\"Slot 0,0\"");
    EXPECT_EQ(TierAt(0, 0), 1);
    EXPECT_EQ(grid->CountItems(), 1);
}

// A point on the board maps to the cell whose centre is nearest; exactly halfway goes
// to the even cell.
TEST(CursorCells, HalfCellsRoundToEven) {
    tftest::TempDir dir;
    Scene scene;
    Node* n = scene.CreateNode("Grid");
    n->SetActive(false);
    auto* g = n->AddComponent<MergeGrid>();
    g->_cellSize = {2.f, 1.f};
    g->_cellScale = {0.5f, 0.5f, 0.5f};  // cells 1 × 0.5 apart
    struct Case {
        float qx, qz;
        glm::ivec2 cell;
    } cases[] = {{0.f, 0.f, {0, 0}},      {0.49f, 0.24f, {0, 0}}, {0.5f, 0.25f, {0, 0}},
                 {1.5f, 0.75f, {2, 2}},   {2.5f, 1.25f, {2, 2}},  {0.51f, 0.26f, {1, 1}},
                 {-0.5f, -0.25f, {0, 0}}, {-1.5f, 0.f, {-2, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.qx << "," << c.qz);
        EXPECT_EQ(MergeGridCursor::PlanePointToCell(*g, {c.qx, 0.f, c.qz}), c.cell);
    }
}

}  // namespace

namespace {

// Row 0 holds four tier-0 parts; the second is merged into the third, and the press of
// a fast fling to the bin comes the frame after that release. The fling's path (the
// bin is on the right, level with row 0) crosses the merged part and the last one:
// only the dragged part goes.
TEST_F(CursorTest, AFastFlingRightAfterAMergeTrashesOnlyTheDraggedPart) {
    for (const char* glide : {"0.1", "0.05", "0"}) {
        SCOPED_TRACE(glide);
        grid->Load("none");  // an empty board
        for (int x = 0; x < 4; ++x) grid->Add(Cube, 0, x, 0);
        Frames(20);
        PlayScript(std::string("drag @\"Slot 1,0\" @\"Slot 2,0\" 0.3\n"
                               "drag @\"Slot 0,0\" @TrashBin ") +
                   glide + "\nwait 0.5\n");
        EXPECT_EQ(TierAt(0, 0), -1);
        EXPECT_EQ(TierAt(1, 0), -1);
        EXPECT_EQ(TierAt(2, 0), 1);
        EXPECT_EQ(TierAt(3, 0), 0);
        EXPECT_EQ(scene->FindObjectsOfType<MergeGridObject>().size(), 2u);
        Application::ResetQuit();
    }
}

}  // namespace

namespace {

// However a part arrives in a forge slot (dropped from the grid, merged onto the part
// there, restored from the save on a new start) it sits the same way: at the slot's
// anchor, standing so the home camera sees its face, not lying back over the plate.
TEST_F(CursorTest, EquippedPartsStandTheSameWayHoweverTheyArrived) {
    ForgeMenu* forge = QVBehaviour::GAME->menuForge.get();
    ASSERT_NE(forge, nullptr);
    ForgeSlot* canon = forge->slots[size_t(SlotType::canon)].get();
    ForgeSlot* head = forge->slots[size_t(SlotType::head)].get();
    grid->Add(Cube, 0, 0, 0);
    grid->Add(Cube, 1, 1, 0);
    grid->Add(Cube, 1, 2, 0);
    PlayScript(
        "drag @\"Slot 0,0\" @\"ForgeSlot canon\" 0.3\n"   // dropped
        "drag @\"Slot 1,0\" @\"ForgeSlot head\" 0.3\n"    // dropped, then
        "drag @\"Slot 2,0\" @\"ForgeSlot head\" 0.3\n");  // merged in the slot
    ASSERT_TRUE(canon->currentHeldObject && head->currentHeldObject);
    EXPECT_EQ(head->currentHeldObject->tier(), 2);
    struct Seen {
        const char* how;
        ForgeSlot* slot;
    };
    auto check = [&](const Seen& s) {
        SCOPED_TRACE(s.how);
        Node& item = s.slot->currentHeldObject->node();
        Node& anchor = *s.slot->parentObject;
        // (the slot eases back from its hover size meanwhile, carrying the anchor a little)
        EXPECT_LT(glm::distance(item.position(), anchor.position()), 0.05f);
        EXPECT_GT(std::abs(glm::dot(item.rotation(), anchor.rotation())), 0.9999f);
        // Its up leans away from the camera: the camera looks at its side.
        const vec3 up = item.rotation() * vec3(0, 1, 0);
        const vec3 toCamera = glm::normalize(Camera::main()->node().position() - item.position());
        EXPECT_GT(up.y, 0.75f) << "upright";
        EXPECT_LT(glm::dot(up, toCamera), 0.5f) << "lying back, its top to the camera";
    };
    check({"dropped", canon});
    check({"merged in the slot", head});
    Application::ResetQuit();
    // A new start: the display tank is rebuilt and the slots restored from the save.
    forge->SaveForgeInfo();
    Frames(1);
    forge->CreateNewPrefab();
    forge->RetrieveInfo();
    Frames(2);
    ASSERT_TRUE(canon->currentHeldObject && head->currentHeldObject);
    check({"restored canon", canon});
    check({"restored head", head});
}

}  // namespace

namespace {

// Let go over the empty strip between the forge and the grid, a part glides back to
// its cell (or its forge slot) over a few frames instead of jumping there.
TEST_F(CursorTest, ASpringBackGlidesHome) {
    grid->Add(Cube, 0, 0, 0);
    Node& part = grid->GetSlot(0, 0, true)->gridObject()->node();
    std::string error;
    auto s = ScriptedInput::Parse("drag @\"Slot 0,0\" 624 1450 0.3\n", "test", &error);
    ASSERT_TRUE(s) << error;
    ScriptedInput* raw = s.get();
    scene->GetSystem<InputSystem>()->SetSource(std::move(s));
    std::vector<float> away;  // distance from the cell centre, frame by frame
    for (int i = 0; i < 60 && !raw->finished(); ++i) Frames(1);
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        away.push_back(glm::length(part.localPosition()));
    }
    ASSERT_GT(away.front(), 1.f) << "it starts out where it was let go";
    int between = 0;
    for (size_t i = 1; i < away.size(); ++i) {
        EXPECT_LE(away[i], away[i - 1] + 1e-4f);
        between += away[i] > 0.05f && away[i] < away.front() - 0.05f;
    }
    EXPECT_GE(between, 4) << "a glide over several frames";
    EXPECT_LT(away.back(), 1e-3f) << "home in the end";
    EXPECT_EQ(TierAt(0, 0), 0);
    Application::ResetQuit();
}

}  // namespace

namespace {

// A tier-1 part dragged out of the canon slot that passes over an equal part on its
// way (which lights up as a merge target) and is then let go where nothing merges
// goes back into the canon slot: a drop that does not merge never loses the part.
TEST_F(CursorTest, AnEquippedPartThatPassedOverAMergeTargetGoesBackWhenNothingMerges) {
    struct Case {
        const char* what;
        const char* path;  // after the press on the canon slot
    } cases[] = {
        // The last frame of the drag is over the equal part; the release frame is over
        // the tier-0 part (a quick glide ends this way).
        {"one frame over it, let go on a tier-0 part",
         "move @\"Slot 1,0\"\nframes 1\nmove @\"Slot 2,0\"\nrelease"},
        {"a glide across it, let go on a tier-0 part",
         "move @\"Slot 1,0\" 0.15\nmove @\"Slot 2,0\"\nrelease"},
        // it stays lit, and the part is let go over the board outside the grid
        {"let go outside the grid while it is lit",
         "move @\"Slot 1,0\" 0.1\nframes 10\nmove 624 1450\nframes 2\nrelease"},
    };
    ForgeMenu* forge = QVBehaviour::GAME->menuForge.get();
    ASSERT_NE(forge, nullptr);
    ForgeSlot* canon = forge->slots[size_t(SlotType::canon)].get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid->Load("none");  // an empty board
        canon->UnequipMaterial();
        Frames(2);
        grid->Add(Cube, 1, 1, 0);  // the equal part on the way
        grid->Add(Cube, 0, 2, 0);  // where it is let go
        MergeGridObject* part = SO_MergeDatas::CreateGridObject(Cube, 1);
        canon->EquipMaterial(part);
        Frames(20);
        PlayScript(std::string("press @\"ForgeSlot canon\"\nframes 1\n") + c.path + "\nwait 0.5\n");
        EXPECT_EQ(canon->currentHeldObject.get(), part) << "the canon slot lost its part";
        EXPECT_FALSE(part->willMerge);
        EXPECT_EQ(TierAt(1, 0), 1);
        EXPECT_EQ(TierAt(2, 0), 0);
        EXPECT_EQ(forge->HeldTier(size_t(SlotType::canon)), 1);
        Application::ResetQuit();
    }
}

}  // namespace
