// Items against the forge: merging into an equipped item, and springing back into
// the forge slot an item was dragged out of.
#include "MergeTestUtil.h"

#include "forge/ForgeMenu.h"
#include "forge/ForgeSlot.h"

namespace mergetest {
namespace {

constexpr auto Cube = MergeFamily::CubeTest;

// Adds a forge menu with one slot to the base fixture's scene. The menu's slot list is filled by
// hand, and the tests drive the slot directly through EquipMaterial and UnequipMaterial.
class ForgeMergeTest : public MergeTest {
protected:
    void SetUp() override {
        MergeTest::SetUp();
        Node* forgeNode = scene->CreateNode("Forge");
        menu = forgeNode->AddComponent<ForgeMenu>();
        slot = scene->CreateNode("ForgeSlot canon", forgeNode)->AddComponent<ForgeSlot>();
        menu->slots = {slot};
    }
    ForgeMenu* menu = nullptr;
    ForgeSlot* slot = nullptr;
};

TEST_F(ForgeMergeTest, MergingIntoAnEquippedItemUpgradesTheSlot) {
    MergeGrid* g = MakeGrid({2, 1});
    auto* giver = dynamic_cast<MergeGridObjectMergeable*>(g->Add(Cube, 2));
    // Made by the factory instead of the grid, so this item sits in no cell and the forge slot is
    // its one holder.
    auto* equipped =
        dynamic_cast<MergeGridObjectMergeable*>(SO_MergeDatas::CreateGridObject(Cube, 2));
    slot->EquipMaterial(equipped);
    ASSERT_EQ(slot->currentHeldObject.get(), equipped);
    int events = 0;
    giver->onMergeGive.Subscribe([&](auto*, auto*) { ++events; });
    ASSERT_EQ(giver->CanMergeWith(equipped), ResultCanMergeWith::Yes);
    giver->MergeWith(equipped);
    EXPECT_EQ(events, 0) << "no merge events on the forge path";
    EXPECT_EQ(Contents(*g), "") << "the giver's cell is empty";
    ASSERT_TRUE(slot->currentHeldObject);
    EXPECT_EQ(slot->currentHeldObject->tier(), 3);
    // Taken while both items still exist: a Ref turns false once its object is destroyed, whereas
    // the raw pointers would dangle after the next frame.
    platform::Ref<MergeGridObject> oldGiver = giver, oldEquipped = equipped;
    Frames(1);
    EXPECT_FALSE(oldGiver);
    EXPECT_FALSE(oldEquipped);
    // Checked again after the frame because the old item goes away late, when the slot already
    // holds the tier 3 result. Its removal must not clear that newer reference.
    ASSERT_TRUE(slot->currentHeldObject) << "the old item's removal left the new one equipped";
    EXPECT_EQ(slot->currentHeldObject->tier(), 3);
}

// Dragged out of the forge slot and let go in empty space: back into the same slot,
// unless a merge target was lit at release.
TEST_F(ForgeMergeTest, ReleasedForgeItemGoesBackUnlessAMergeIsPending) {
    for (bool willMerge : {false, true}) {
        SCOPED_TRACE(willMerge);
        MergeGridObject* item = SO_MergeDatas::CreateGridObject(Cube, 1);
        slot->EquipMaterial(item);
        slot->UnequipMaterial();  // what a grab from the slot does
        // The item still remembers its slot after being unequipped, which is what lets a release
        // find the way back.
        ASSERT_EQ(item->forgeSlot.get(), slot);
        item->willMerge = willMerge;
        item->onReleaseHold.Raise();
        EXPECT_EQ(slot->currentHeldObject.get() == item, !willMerge);
        // Empties the slot for the next pass, since the false case has just put its item back
        // there.
        slot->UnequipMaterial();
    }
}

TEST_F(ForgeMergeTest, HoverLightsOnlyAMergeableTarget) {
    MergeGrid* g = MakeGrid({3, 1});
    auto* dragged = g->Add(Cube, 1);
    auto* same = g->Add(Cube, 1);
    auto* other = g->Add(Cube, 2);
    // Tier 1 over tier 2 is no merge, so ten frames later the scale must still be exactly 1.
    other->onIsHoveredByGridObject.Raise(dragged);
    Frames(10);
    EXPECT_EQ(other->_visualTransform->localScale(), platform::vec3(1.f));
    EXPECT_FALSE(dragged->willMerge);
    same->onIsHoveredByGridObject.Raise(dragged);
    // The flag is set on the dragged item, not on the target, and at once. The target's scale
    // needs frames to reach kHoverScale.
    EXPECT_TRUE(dragged->willMerge);
    Frames(20);
    EXPECT_NEAR(same->_visualTransform->localScale().x, MergeGridObjectMergeable::kHoverScale,
                1e-4);
    // This event carries no argument, yet the flag on the dragged item must be cleared and the
    // target must shrink back.
    same->onStoppedBeingHovered.Raise();
    EXPECT_FALSE(dragged->willMerge);
    Frames(20);
    EXPECT_NEAR(same->_visualTransform->localScale().x, 1.f, 1e-4);
}

}  // namespace
}  // namespace mergetest
