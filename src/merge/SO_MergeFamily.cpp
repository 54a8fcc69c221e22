/*
 * Looks up a family's tiers, builds its items and decides whether one item may merge with another.
 * CanMergeWith runs on the asking item's record, fetches the target's record from the cached
 * catalogue and picks one rule: same family, a target at the end of a family that continues, or a
 * listed extra family. The rule checks recognise a last tier by asking whether the next index
 * exists, so lookups past the end are normal. CreateObject clones a template through
 * InstantiateItem and then adds the visual.
 */
#include "merge/SO_MergeFamily.h"

#include "merge/MergeGridObject.h"
#include "merge/SO_MergeDatas.h"
#include "platform/core/Log.h"

namespace Quavel {

using namespace platform;

std::string ToString(MergeFamily family) {
    switch (family) {
        case MergeFamily::None:
            return "None";
        case MergeFamily::CubeTest:
            return "CubeTest";
    }
    // A value with no case above prints as its number, so a log line still tells such families
    // apart.
    return std::to_string(int32_t(family));
}

std::string ToString(ResultCanMergeWith result) {
    switch (result) {
        case ResultCanMergeWith::No:
            return "No";
        case ResultCanMergeWith::Yes:
            return "Yes";
        case ResultCanMergeWith::No_ButYourTargetCan:
            return "No_ButYourTargetCan";
    }
    return std::to_string(int32_t(result));
}

// Looked up on each call and not stored, so a catalogue swapped in through SetInstance takes
// effect at once.
SO_MergeDatas* SO_MergeFamily::mergeDatas() {
    return &SO_MergeDatas::Instance();
}

const Template* SO_MergeFamily::GetTier(int tier) const {
    // Callers rely on nullptr just past the end: with four entries, asking what follows tier 3
    // looks up index 4 and lands here.
    if (tier < 0 || tier >= TierCount()) return nullptr;
    return &listPrefabTier[size_t(tier)];
}

// An empty entry in the middle also counts as missing, so with a gap at index 1, tier 0 is treated
// as a last tier.
bool SO_MergeFamily::DoesTierExist(int tier) const {
    const Template* t = GetTier(tier);
    return t && bool(*t);
}

const Template& SO_MergeFamily::GetPrefabBaseObject() const {
    if (_prefabBaseObject) return _prefabBaseObject;
    return mergeDatas()->prefabBaseGridObject;
}

MergeGridObject* SO_MergeFamily::CreateObject(int tier) const {
    const Template& base = GetPrefabBaseObject();
    if (!base) {
        Log::Error("Merge", "SO_MergeFamily {}: no item template to clone",
                   ToString(mergeFamilyType));
        return nullptr;
    }
    MergeGridObject* item = InstantiateItem(base, mergeFamilyType, tier, "item");
    // The item already carries its family and tier when its visual is made. A failed clone has
    // logged its reason and gives nullptr.
    if (item) item->SetObjectVisual(item->CreateObjectVisual(tier));
    return item;
}

MergeGridObject* SO_MergeFamily::InstantiateItem(const Template& t, MergeFamily family, int tier,
                                                 const char* what) {
    Node* clone = Scene::Get().Instantiate(t, nullptr);
    auto* item = clone->GetComponent<MergeGridObject>();
    if (!item) {
        Log::Error("Merge", "{} template '{}' has no MergeGridObject", what, t.name);
        // The clone is already in the scene, so it would stay there with no caller holding it.
        Scene::Get().Destroy(clone);
        return nullptr;
    }
    item->_tier = tier;
    item->_family = family;
    return item;
}

bool SO_MergeFamily::CanMergeWithFamily(MergeFamily familyYouTryToMergeWith) const {
    const MergeFamily f = familyYouTryToMergeWith;
    if (f == mergeFamilyType) return true;
    // The target may want this family as the partner for its jump. Only families are compared
    // here, so true does not yet mean a merge at the present tiers.
    const SO_MergeFamily* p = SO_MergeDatas::GetFamily_Static(f, true);
    if (p && p->hasNextFamily && p->_needSpecificObjectToUpgradeFamily &&
        p->_specificObjectFamily == mergeFamilyType)
        return true;
    for (const auto& c : _listAdditionalFamiliesYouCanMergeWith) {
        if (c.family == f) return true;
    }
    return false;
}

ResultCanMergeWith SO_MergeFamily::CanMergeWith(int yourOwnTier, MergeFamily yourTargetFamily,
                                                int yourTargetTier,
                                                bool hasCheckedTargetFamily) const {
    using R = ResultCanMergeWith;
    const SO_MergeFamily* t = SO_MergeDatas::GetFamily_Static(yourTargetFamily, true);
    // A target whose family the catalogue lacks never merges.
    if (!t) return R::No;

    if (yourTargetFamily == mergeFamilyType) {
        return _CheckMergeConditions(selfMergeConditions, yourOwnTier, t, yourTargetTier) ? R::Yes
                                                                                          : R::No;
    }
    // This settles a target at the end of its continuing family: neither the extra families nor
    // the reversed question is tried. The families differ here, so only the target's specific
    // partner item can give Yes.
    if (t->hasNextFamily && !t->DoesTierExist(yourTargetTier + 1)) {
        return _CheckMergeUpgradeFamily(yourOwnTier, t, yourTargetTier) ? R::Yes : R::No;
    }
    if (!CanMergeWithFamily(yourTargetFamily)) {
        // Puts the question from the target's side with the roles swapped. Passing true stops two
        // families that both refuse from asking each other without end.
        if (!hasCheckedTargetFamily &&
            t->CanMergeWith(yourTargetTier, mergeFamilyType, yourOwnTier, true) == R::Yes)
            return R::No_ButYourTargetCan;
        return R::No;
    }
    if (_listAdditionalFamiliesYouCanMergeWith.empty()) return R::No;
    for (const auto& c : _listAdditionalFamiliesYouCanMergeWith) {
        if (c.family == yourTargetFamily) {
            return _CheckMergeConditions(c.conditions, yourOwnTier, t, yourTargetTier) ? R::Yes
                                                                                       : R::No;
        }
    }
    // Reached when the target's family wants this one as a partner but the target is not at its
    // last tier.
    return R::No;
}

bool SO_MergeFamily::_CheckMergeConditions(MergeConditions mergeConditions, int yourOwnTier,
                                           const SO_MergeFamily* t, int yourTargetTier) const {
    if (!t) return false;
    // Within one family, a last tier has nothing above it, so the jump rule decides and
    // mergeConditions is not consulted. With tiers 0 to 3 and no partner required, 3 with 3 passes
    // and 3 with 1 fails.
    if (t->hasNextFamily && !t->DoesTierExist(yourOwnTier + 1)) {
        if (t->_needSpecificObjectToUpgradeFamily) {
            return _specificObjectFamily == t->mergeFamilyType &&
                   yourTargetTier == _specificObjectTier;
        }
        return yourOwnTier == yourTargetTier && mergeFamilyType == t->mergeFamilyType;
    }
    // With tiers 0 to 3 and no next family, 1 with 1 passes because tier 2 exists; 3 with 3 fails
    // even when the conditions ignore tiers.
    if (!t->DoesTierExist(yourTargetTier + 1)) return false;
    return yourOwnTier == yourTargetTier || HasIgnoreTier(mergeConditions);
}

bool SO_MergeFamily::_CheckMergeUpgradeFamily(int yourOwnTier, const SO_MergeFamily* t,
                                              int yourTargetTier) const {
    if (!t || !t->hasNextFamily || t->DoesTierExist(yourTargetTier + 1)) return false;
    if (t->_needSpecificObjectToUpgradeFamily) {
        return mergeFamilyType == t->_specificObjectFamily && yourOwnTier == t->_specificObjectTier;
    }
    return mergeFamilyType == t->mergeFamilyType;
}

}  // namespace Quavel
