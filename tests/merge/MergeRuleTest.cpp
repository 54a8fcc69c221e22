// The merge catalogue: tier lookup, the merge rule across families, the factories and
// the shipped catalogue asset.
#include "MergeTestUtil.h"

#include "platform/json/Json.h"
#include "platform/resources/Resources.h"

namespace mergetest {
namespace {

using R = ResultCanMergeWith;
// Values cast to the enum, distinct from CubeTest, for tests that need more than one family and
// install a catalogue of their own.
constexpr auto A = MergeFamily(2);
constexpr auto B = MergeFamily(3);
constexpr auto Cube = MergeFamily::CubeTest;

TEST_F(MergeTest, TwoEqualPartsMergeIntoTheNextTier) {
    SO_MergeFamily* cube = SO_MergeDatas::GetFamily_Static(Cube, true);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->CanMergeWith(3, Cube, 3, false), R::Yes);
    auto* a = dynamic_cast<MergeGridObjectMergeable*>(SO_MergeDatas::CreateGridObject(Cube, 3));
    ASSERT_NE(a, nullptr);
    // The next evolution is an object built from the catalogue: tier 3 gives tier 4 of the same
    // family.
    MergeGridObjectMergeable* next = a->GetNextEvolution();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->tier(), 4);
    EXPECT_EQ(next->family(), Cube);
}

TEST_F(MergeTest, TierLookupAtTheEdges) {
    auto f = MakeFamily(Cube, 4);
    // Tiers are list positions, so four entries cover 0 to 3. With entry 2 emptied, GetTier(2)
    // still returns a pointer to the entry, while DoesTierExist(2) is false. Callers that need a
    // usable prefab must ask the second question.
    f->listPrefabTier[2] = {};  // an empty entry is a missing tier
    struct Case {
        int tier;
        bool hasEntry, exists;
    } cases[] = {
        {-1, false, false}, {0, true, true}, {2, true, false}, {3, true, true}, {4, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tier);
        EXPECT_EQ(f->GetTier(c.tier) != nullptr, c.hasEntry);
        EXPECT_EQ(f->DoesTierExist(c.tier), c.exists);
    }
}

// The rule for the game's shape of data, and for families that jump, ignore tiers or
// list partners. Each case builds its own catalogue.
TEST_F(MergeTest, MergeRuleTable) {
    // Names the catalogue shape each row is run against; the switch below builds it.
    enum class Setup { GameShape, NextFamily, IgnoreTier, BListsA, SpecificPartner };
    // The own side is the one asking and the target side is the one asked about. The order
    // matters, as the rows where A and B swap places show.
    struct Case {
        const char* what;
        Setup setup;
        MergeFamily own;
        int ownTier;
        MergeFamily target;
        int targetTier;
        R expected;
    } cases[] = {
        {"equal tiers", Setup::GameShape, Cube, 0, Cube, 0, R::Yes},
        {"equal tiers below the top", Setup::GameShape, Cube, 8, Cube, 8, R::Yes},
        {"different tiers", Setup::GameShape, Cube, 1, Cube, 2, R::No},
        {"both at the last tier", Setup::GameShape, Cube, 9, Cube, 9, R::No},
        {"target past the last tier", Setup::GameShape, Cube, 12, Cube, 12, R::No},
        {"target family missing", Setup::GameShape, Cube, 0, A, 0, R::No},
        {"last tiers jump to the next family", Setup::NextFamily, A, 3, A, 3, R::Yes},
        {"jump needs equal tiers", Setup::NextFamily, A, 2, A, 3, R::No},
        {"ignore tier: 1 onto 3", Setup::IgnoreTier, A, 1, A, 3, R::Yes},
        {"ignore tier: target at the top", Setup::IgnoreTier, A, 1, A, 4, R::No},
        {"A asks about B that lists A", Setup::BListsA, A, 1, B, 1, R::No_ButYourTargetCan},
        {"A asks, B's rule says no", Setup::BListsA, A, 1, B, 2, R::No},
        {"B asks about A", Setup::BListsA, B, 1, A, 1, R::Yes},
        {"B asks about A, tiers differ", Setup::BListsA, B, 1, A, 2, R::No},
        {"partner tops family A", Setup::SpecificPartner, B, 0, A, 3, R::Yes},
        {"wrong partner tier", Setup::SpecificPartner, B, 1, A, 3, R::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh catalogue for each row keeps the flags of one setup from leaking into the next.
        auto cat = std::make_shared<SO_MergeDatas>();
        cat->prefabBaseGridObject = SO_MergeDatas::FindItemTemplate("Item");
        switch (c.setup) {
            case Setup::GameShape:
                // Ten tiers are numbered 0 to 9. Two items of tier 8 can become tier 9, but two of
                // tier 9 have no tier 10 and no next family to go to, so the answer is No.
                cat->listMergeFamillies.push_back(MakeFamily(Cube, 10));
                break;
            case Setup::NextFamily: {
                auto a = MakeFamily(A, 4);
                // With four tiers, 3 is the last one, so 3 with 3 passes on to B. The jump does
                // not relax the tier rule: 2 with 3 is still refused.
                a->hasNextFamily = true;
                a->nextFamily = B;
                cat->listMergeFamillies = {a, MakeFamily(B, 4)};
                break;
            }
            case Setup::IgnoreTier: {
                auto a = MakeFamily(A, 5);
                // The asking item's tier stops mattering, but the target must still have somewhere
                // to go. In five tiers, 1 onto 3 is allowed because tier 4 exists, and 1 onto 4 is
                // refused because tier 5 does not.
                a->selfMergeConditions = MergeConditions::IgnoreTier;
                cat->listMergeFamillies = {a};
                break;
            }
            case Setup::BListsA: {
                auto b = MakeFamily(B, 5);
                // The listing is one-sided. B may merge with A at equal tiers, so B 1 onto A 1 is
                // Yes. A has no such entry, so the same pair asked from A gives
                // No_ButYourTargetCan, telling the caller to try the other direction. With tiers 1
                // and 2 neither side allows it, and the answer is plain No.
                b->_listAdditionalFamiliesYouCanMergeWith = {{A, MergeConditions::Default}};
                cat->listMergeFamillies = {MakeFamily(A, 5), b};
                break;
            }
            case Setup::SpecificPartner: {
                // A's last tier jumps to Cube, but only with B tier 0 as the partner.
                auto a = MakeFamily(A, 4);
                a->hasNextFamily = true;
                a->nextFamily = Cube;
                // The condition sits on the target's family here: B asks, yet B lists nothing
                // about A. B 0 onto A 3 is accepted because it matches the partner set below,
                // while B 1 onto A 3 is not.
                a->_needSpecificObjectToUpgradeFamily = true;
                a->_specificObjectFamily = B;
                a->_specificObjectTier = 0;
                cat->listMergeFamillies = {a, MakeFamily(B, 4), MakeFamily(Cube, 4)};
                break;
            }
        }
        // The rule receives the target's family as an enum value, so the catalogue that resolves
        // it has to be installed before the question is asked.
        SO_MergeDatas::SetInstance(cat);
        SO_MergeFamily* own = cat->GetFamily(c.own, true);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->CanMergeWith(c.ownTier, c.target, c.targetTier, false), c.expected)
            << "got " << ToString(own->CanMergeWith(c.ownTier, c.target, c.targetTier, false));
    }
}

TEST_F(MergeTest, MergeResultOfAJumpingFamilyIsTierZeroOfTheNext) {
    auto cat = std::make_shared<SO_MergeDatas>();
    auto a = MakeFamily(A, 4);
    a->hasNextFamily = true;
    a->nextFamily = B;
    cat->listMergeFamillies = {a, MakeFamily(B, 4)};
    SO_MergeDatas::SetInstance(cat);
    // Tier 3 is the last of A's four, so there is no tier 4 to step to and the evolution restarts
    // at tier 0 of B.
    auto* top = dynamic_cast<MergeGridObjectMergeable*>(SO_MergeDatas::CreateGridObject(A, 3));
    ASSERT_NE(top, nullptr);
    MergeGridObjectMergeable* next = top->GetNextEvolution();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->family(), B);
    EXPECT_EQ(next->tier(), 0);
}

TEST_F(MergeTest, FirstFamilyOfATypeWins) {
    auto cat = std::make_shared<SO_MergeDatas>();
    // Two entries share one type, with 3 and 10 tiers. Lookup stops at the first, so tier 5 cannot
    // be created even though the second entry has it: the lists are neither joined nor searched in
    // turn.
    cat->listMergeFamillies = {MakeFamily(Cube, 3), MakeFamily(Cube, 10)};
    SO_MergeDatas::SetInstance(cat);
    EXPECT_EQ(SO_MergeDatas::GetFamily_Static(Cube, true)->TierCount(), 3);
    EXPECT_EQ(SO_MergeDatas::CreateGridObject(Cube, 5), nullptr);
}

TEST_F(MergeTest, MissingFamilyAndTierCreateNothing) {
    using platform::Log;
    using platform::LogLevel;
    EXPECT_EQ(SO_MergeDatas::CreateGridObject(MergeFamily::None, 0), nullptr);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error,
                               "SO_MergeDatas : Cant find any MergeFamilly of type None"),
              1);
    // No family is registered under 7. The message then shows the number, where None above is
    // shown by name.
    EXPECT_EQ(SO_MergeDatas::CreateGridObject(MergeFamily(7), 0), nullptr);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "MergeFamilly of type 7"), 1);
    // Drops the two family errors logged above, so that the zero count below speaks for the
    // missing tiers alone.
    Log::ClearRecent();
    EXPECT_EQ(SO_MergeDatas::CreateGridObject(Cube, 10), nullptr);
    EXPECT_EQ(SO_MergeDatas::CreateGridObject(Cube, -1), nullptr);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error), 0) << "a missing tier is not logged again";
    // Lets a frame pass so that objects already marked for removal are gone, and what the count
    // finds would be a real leftover.
    Frames(1);
    EXPECT_EQ(scene->FindObjectsOfType<MergeGridObject>(true).size(), 0u);
}

TEST_F(MergeTest, BubbleOfAMissingTierLeavesNothingBehind) {
    // A stand-in bubble: a plain item template registered under the catalogue's name.
    SO_MergeDatas::Instance().prefabBubble = SO_MergeDatas::FindItemTemplate("Item");
    // Unlike CreateGridObject, which returns null for a missing tier without logging an error, the
    // bubble factory logs one naming the tier and the family.
    EXPECT_EQ(SO_MergeDatas::CreateBubbleObject(Cube, 42), nullptr);
    EXPECT_EQ(platform::Log::CountRecent(platform::LogLevel::Error,
                                         "No prefab of tier 42 in mergeFamilly CubeTest"),
              1);
    Frames(1);
    EXPECT_EQ(scene->FindObjectsOfType<MergeGridObject>(true).size(), 0u);
    // The same template works for tier 2, which shows that the null above came from the missing
    // tier and not from the bubble prefab.
    MergeGridObject* ok = SO_MergeDatas::CreateBubbleObject(Cube, 2);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->tier(), 2);
    EXPECT_NE(ok->visualObject(), nullptr);
}

TEST_F(MergeTest, FamilyNoneWarnsAndNeverMerges) {
    auto* a = dynamic_cast<MergeGridObjectMergeable*>(SO_MergeDatas::CreateGridObject(Cube, 1));
    auto* b = dynamic_cast<MergeGridObjectMergeable*>(SO_MergeDatas::CreateGridObject(Cube, 1));
    ASSERT_TRUE(a && b);
    a->node().name = "Orphan";
    // The two items were a valid pair until here, equal in family and tier, so the refusal can
    // come from nothing but the family None. The node is renamed first because the warning ends
    // with its name.
    a->SetFamily(MergeFamily::None);
    EXPECT_EQ(a->CanMergeWith(b), R::No);
    EXPECT_EQ(platform::Log::CountRecent(platform::LogLevel::Warn,
                                         "ObjectMergeable : family is None, is it normal ? Orphan"),
              1);
}

TEST_F(MergeTest, ShippedCatalogueHasTenTiersWithModels) {
    platform::Resources::SetRoot(TF_SOURCE_ASSETS);
    // Clearing the installed catalogue makes the next lookup load the shipped asset. The resource
    // root has to point at the source assets before that lookup.
    SO_MergeDatas::SetInstance(nullptr);
    SO_MergeFamily* cube = SO_MergeDatas::GetFamily_Static(Cube, true);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->TierCount(), 10);
    for (int t = 0; t < 10; ++t) {
        EXPECT_TRUE(cube->DoesTierExist(t)) << t;
        // An entry's name is its model path, so this also pins the order: item number and tier
        // must agree.
        EXPECT_EQ(cube->GetTier(t)->name, "Models/Item" + std::to_string(t));
    }
    EXPECT_EQ(platform::Log::CountRecent(platform::LogLevel::Error), 0);
    MergeGridObject* item = SO_MergeDatas::CreateGridObject(Cube, 9);
    ASSERT_NE(dynamic_cast<MergeGridObjectMergeable*>(item), nullptr);
}

TEST_F(MergeTest, DamagedCatalogueRecordsAreSkippedWithTheirPath) {
    platform::Resources::SetRoot(TF_SOURCE_ASSETS);
    // Four records, of which the second alone has a usable family type. The others hold text, a
    // huge float and 5000000000, which is above the 32-bit limit of 2147483647.
    auto j = platform::Json::parse(R"({
        "listMergeFamillies": [
            {"mergeFamilyType": "one", "listPrefabTier": ["Models/Item0"]},
            {"mergeFamilyType": 1, "listPrefabTier": ["Models/Item0", "", "Models/Nope"]},
            {"mergeFamilyType": 4.4e28, "listPrefabTier": ["Models/Item0"]},
            {"mergeFamilyType": 5000000000, "listPrefabTier": ["Models/Item0"]}
        ]})");
    // The second argument is the name that starts each logged field path, so an error can be
    // traced to its asset.
    auto cat = SO_MergeDatas::FromJson(j, "MergeDatas");
    EXPECT_EQ(platform::Log::CountRecent(
                  platform::LogLevel::Error,
                  "MergeDatas: field 'listMergeFamillies[0].mergeFamilyType': wrong type"),
              1);
    EXPECT_EQ(platform::Log::CountRecent(platform::LogLevel::Error, "no model file 'Models/Nope'"),
              1);
    // Numbers an int cannot hold are refused, not converted to garbage.
    for (int i : {2, 3}) {
        // The index in the path is the record's position in the source list, not among the
        // families kept: records 2 and 3 are reported as such although record 0 was already
        // dropped.
        EXPECT_EQ(platform::Log::CountRecent(platform::LogLevel::Error,
                                             "MergeDatas: field 'listMergeFamillies[" +
                                                 std::to_string(i) +
                                                 "].mergeFamilyType': number out of range"),
                  1)
            << i;
    }
    ASSERT_EQ(cat->listMergeFamillies.size(), 1u);
    const SO_MergeFamily& f = *cat->listMergeFamillies[0];
    // A bad model does not shorten the list. The empty name and the missing file keep their places
    // as empty entries, so later tiers would not shift down and change the meaning of saved tier
    // numbers.
    EXPECT_EQ(f.TierCount(), 3);
    EXPECT_TRUE(f.DoesTierExist(0));
    EXPECT_FALSE(f.DoesTierExist(1));
    EXPECT_FALSE(f.DoesTierExist(2));
}

}  // namespace
}  // namespace mergetest
