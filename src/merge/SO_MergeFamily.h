// SO_MergeFamily: the authored record of one item family — its item template, its
// tier models (index = tier), whether its last tier jumps to another family, and the
// other families it may merge with. It answers the merge rule for items of its family.
//
// Records are loaded once with the catalogue (SO_MergeDatas) and shared read-only.
#pragma once

#include "merge/MergeTypes.h"
#include "platform/scene/Scene.h"

#include <vector>

namespace Quavel {

class SO_MergeDatas;
class MergeGridObject;

class SO_MergeFamily {
public:
    MergeFamily mergeFamilyType = MergeFamily::None;
    // Cloned to make an item of this family; empty: the catalogue's base item.
    platform::Template _prefabBaseObject;
    MergeConditions selfMergeConditions = MergeConditions::Default;
    // Index = tier; an empty entry counts as a missing tier.
    std::vector<platform::Template> listPrefabTier;
    // When set, merging the last tier yields tier 0 of nextFamily.
    bool hasNextFamily = false;
    MergeFamily nextFamily = MergeFamily::None;
    // When set, the jump to the next family needs this one partner item.
    bool _needSpecificObjectToUpgradeFamily = false;
    MergeFamily _specificObjectFamily = MergeFamily::None;
    int _specificObjectTier = 0;
    std::vector<FamilyMergeCondition> _listAdditionalFamiliesYouCanMergeWith;

    // The catalogue this record belongs to (the shared cached one).
    static SO_MergeDatas* mergeDatas();
    const platform::Template& prefabBaseObject() const { return _prefabBaseObject; }

    int TierCount() const { return int(listPrefabTier.size()); }
    // None (nullptr) outside [0, TierCount()); otherwise the entry, which may be empty.
    const platform::Template* GetTier(int tier) const;
    bool DoesTierExist(int tier) const;
    // _prefabBaseObject when set, otherwise the catalogue's prefabBaseGridObject.
    const platform::Template& GetPrefabBaseObject() const;

    // Clones the item template at the scene root with this family and `tier`, and
    // installs the tier's visual. Callers only ask for tiers that exist.
    MergeGridObject* CreateObject(int tier) const;
    // A clone of the item template `t` as an item of `family` at `tier`, before its
    // visual: the one way items and bubbles are made. None (the clone destroyed) when
    // the template holds no MergeGridObject; `what` names the template in that log line.
    static MergeGridObject* InstantiateItem(const platform::Template& t, MergeFamily family,
                                            int tier, const char* what);

    bool CanMergeWithFamily(MergeFamily familyYouTryToMergeWith) const;
    ResultCanMergeWith CanMergeWith(int yourOwnTier, MergeFamily yourTargetFamily,
                                    int yourTargetTier, bool hasCheckedTargetFamily) const;

    bool _CheckMergeConditions(MergeConditions mergeConditions, int yourOwnTier,
                               const SO_MergeFamily* yourTargetFamilySO, int yourTargetTier) const;
    bool _CheckMergeUpgradeFamily(int yourOwnTier, const SO_MergeFamily* yourTargetFamilySO,
                                  int yourTargetTier) const;
};

}  // namespace Quavel
