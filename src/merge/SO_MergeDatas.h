// SO_MergeDatas: the merge catalogue — every item family, the base item template and
// the bubble template — and the item factories. Exactly one catalogue is used; it is
// loaded lazily from the data asset "MergeDatas" (assets/MergeDatas.json) and cached.
//
// MergeDatas.json names templates instead of holding them:
//   "prefabBaseGridObject" / "prefabBubble" / a family's "_prefabBaseObject": the
//     name of an item template registered with RegisterItemTemplate ("Item" and
//     "ItemMergeable" exist from the start: a bare item node with a "Visual" holder);
//   a family's "listPrefabTier": model paths ("Models/Item3"), cloned as a node
//     holding the model's parts; "" is a missing tier, and so is a model file that
//     does not exist (logged at load).
// Any field may be left out (its default applies); a field of the wrong type is
// logged with its path and the catalogue loads without that record.
#pragma once

#include "merge/SO_MergeFamily.h"
#include "platform/json/JsonFwd.h"
#include "platform/scene/Scene.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quavel {

class MergeGridObject;

class SO_MergeDatas {
public:
    static constexpr const char* kResourceName = "MergeDatas";

    std::vector<std::shared_ptr<SO_MergeFamily>> listMergeFamillies;
    platform::Template prefabBaseGridObject;
    platform::Template prefabBubble;

    // The cached catalogue, loaded from "MergeDatas" on first use (an empty catalogue
    // when the asset is missing or unreadable, with the reason logged).
    static SO_MergeDatas& Instance();
    // Why the loaded catalogue cannot stand for the player's parts ("<file>: what"), or
    // empty: missing, unreadable, the wrong shape, or no tank-part tiers. A damaged
    // catalogue would load the saved grid and forge as empty and save that over them,
    // so the game refuses to start and nothing saves the grid or the forge.
    static const std::string& Damage();
    // Replaces the cached catalogue (tests, and content that builds one in code);
    // nullptr drops it so the next Instance() loads the asset again.
    static void SetInstance(std::shared_ptr<SO_MergeDatas> catalogue);

    // Reads a catalogue from its JSON form; `file` names it in messages. `error`, when
    // given, receives the first fault (the catalogue still loads what it could).
    static std::shared_ptr<SO_MergeDatas> FromJson(const platform::Json& j, const std::string& file,
                                                   std::string* error = nullptr);

    // Item templates by name, as MergeDatas.json refers to them. Registering a name
    // again replaces it; catalogues loaded afterwards see the new template.
    static void RegisterItemTemplate(const std::string& name, platform::Template t);
    static platform::Template FindItemTemplate(const std::string& name);

    // The first family of that type in list order, or nullptr (logged when logError).
    SO_MergeFamily* GetFamily(MergeFamily mergeFamillyType, bool logError) const;
    static SO_MergeFamily* GetFamily_Static(MergeFamily family, bool logError);

    // A new item at the scene root, or nullptr when the family or tier is missing.
    static MergeGridObject* CreateGridObject(MergeFamily family, int tier);
    // A new bubble wrapping that part, or nullptr (nothing left in the scene).
    static MergeGridObject* CreateBubbleObject(MergeFamily family, int tier);

private:
    std::string _damage;  // set by Instance() for the asset it loaded
};

}  // namespace Quavel
