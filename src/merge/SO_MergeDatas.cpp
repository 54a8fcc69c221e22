/*
 * Loads the merge catalogue from JSON and makes items from it. The first call of Instance reads
 * the file through FromJson and keeps the result in the current engine context, where later
 * lookups share it; a failed load still leaves a catalogue there, with the reason in _damage. Item
 * templates sit in a second table of the same context and are found by name. The two Create
 * functions turn a family and a tier into an item, leaving the cloning to SO_MergeFamily.
 */
#include "merge/SO_MergeDatas.h"

#include "merge/MergeGridObject.h"
#include "merge/MergeGridObjectMergeable.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Model.h"
#include "platform/resources/Resources.h"

#include <map>

namespace Quavel {

using namespace platform;

namespace {

// The catalogue of the current engine context.
struct Catalogue {
    std::shared_ptr<SO_MergeDatas> loaded;
};
// Returned by reference so that Instance and SetInstance can replace the pointer in place.
std::shared_ptr<SO_MergeDatas>& Cache() {
    return Engine::Current().Get<Catalogue>().loaded;
}

// An item node with a "Visual" holder for its model, carrying a T.
template <class T>
Template BareItem(const char* name) {
    return Template{name, [](Node& root) {
                        Node* visual = root.scene().CreateNode("Visual", &root);
                        auto* item = root.AddComponent<T>();
                        item->_visualTransform = visual;
                    }};
}

// The item templates registered in the current engine context (content/ registers the
// authored ones over these bare ones).
struct ItemTemplateTable {
    std::map<std::string, Template> templates = {
        {"Item", BareItem<MergeGridObject>("Item")},
        {"ItemMergeable", BareItem<MergeGridObjectMergeable>("ItemMergeable")},
    };
};
std::map<std::string, Template>& ItemTemplates() {
    return Engine::Current().Get<ItemTemplateTable>().templates;
}

// A template that builds whatever is registered under `name` when it is cloned, so a
// catalogue loaded before the content registered its templates still finds them.
Template NamedItemTemplate(const std::string& name) {
    // No name gives an empty template, which CreateBubbleObject can test for. A name that nobody
    // registered is noticed only when the template is cloned.
    if (name.empty()) return {};
    return Template{name, [name](Node& root) {
                        Template t = SO_MergeDatas::FindItemTemplate(name);
                        if (t) {
                            t.build(root);
                        } else {
                            // The node exists by now, but nothing is added to it, so it carries no
                            // item.
                            Log::Error("Merge", "no item template registered as '{}'", name);
                        }
                    }};
}

// The model is attached only at cloning, so ReadFamily checks beforehand that its file exists.
Template ModelTemplate(const std::string& model) {
    return Template{model, [model](Node& root) { AttachModel(root, model); }};
}

// Fills `f` from one entry of the list. On false `f` may be half filled, and the caller drops it.
bool ReadFamily(const Json& j, const std::string& file, const std::string& path,
                SO_MergeFamily& f) {
    JsonReader r(j, file, path);
    if (!j.is_object()) return r.Fail("", "expected an object");
    // Enumerations are read as plain numbers and converted at the end; 0 is MergeFamily::None and
    // MergeConditions::Default.
    int32_t type = 0, self = 0, next = 0, specificFamily = 0;
    std::string base;
    std::vector<std::string> tiers;
    r.Optional("mergeFamilyType", type);
    r.Optional("_prefabBaseObject", base);
    r.Optional("selfMergeConditions", self);
    r.Optional("listPrefabTier", tiers);
    r.Optional("hasNextFamily", f.hasNextFamily);
    r.Optional("nextFamily", next);
    r.Optional("_needSpecificObjectToUpgradeFamily", f._needSpecificObjectToUpgradeFamily);
    r.Optional("_specificObjectFamily", specificFamily);
    r.Optional("_specificObjectTier", f._specificObjectTier);
    if (r.Has("_listAdditionalFamiliesYouCanMergeWith")) {
        JsonReader list = r.Child("_listAdditionalFamiliesYouCanMergeWith");
        if (!list.json().is_array()) return list.Fail("", "expected an array");
        for (size_t i = 0; i < list.Size(); ++i) {
            JsonReader e = list.Element(i);
            int32_t family = 0, conditions = 0;
            e.Optional("family", family);
            e.Optional("conditions", conditions);
            f._listAdditionalFamiliesYouCanMergeWith.push_back(
                {MergeFamily(family), MergeConditions(conditions)});
        }
    }
    // Nothing below runs after a field of the wrong type, so no templates are built for a family
    // that will be dropped.
    if (!r.ok()) return false;
    f.mergeFamilyType = MergeFamily(type);
    f.selfMergeConditions = MergeConditions(self);
    f.nextFamily = MergeFamily(next);
    f._specificObjectFamily = MergeFamily(specificFamily);
    f._prefabBaseObject = NamedItemTemplate(base);
    for (size_t i = 0; i < tiers.size(); ++i) {
        const std::string& model = tiers[i];
        if (model.empty()) {
            // An empty entry keeps its place so that later tiers keep their index: in ["a", "",
            // "c"], "c" is still tier 2.
            f.listPrefabTier.emplace_back();
        } else if (!Resources::Exists(model)) {
            Log::Error("Data", "{}: field '{}.listPrefabTier[{}]': no model file '{}'", file, path,
                       i, Excerpt(model));
            // A missing model costs only this tier; the family is still accepted and its other
            // tiers keep their index.
            f.listPrefabTier.emplace_back();
        } else {
            f.listPrefabTier.push_back(ModelTemplate(model));
        }
    }
    return true;
}

}  // namespace

SO_MergeDatas& SO_MergeDatas::Instance() {
    auto& cache = Cache();
    if (!cache) {
        // The path serves the messages only. When no file is found, it is the place where one was
        // expected.
        const std::string file = Resources::FindFile(kResourceName)
                                     .value_or(Resources::Root() + "/" + kResourceName + ".json");
        std::string error;
        std::optional<Json> j = Resources::LoadJson(kResourceName);
        // FromJson returns a catalogue even for bad content, so `cache` stays empty only if no
        // JSON could be loaded.
        if (j) cache = FromJson(*j, file, &error);
        if (!cache) {
            // The loader has logged why a file that exists could not be read.
            error = Resources::Exists(kResourceName) ? "unreadable or not JSON" : "missing";
            if (error == "missing")
                Log::Error("Merge", "no merge catalogue '{}' in the resources", kResourceName);
            // An empty catalogue is kept so callers still get a reference, and the next call
            // doesn't try the file again.
            cache = std::make_shared<SO_MergeDatas>();
        }
        // Checked only if loading reported nothing, so the first cause is the one kept. A
        // catalogue that reads well still counts as damaged without a CubeTest family that has a
        // tier 0.
        if (error.empty()) {
            const SO_MergeFamily* parts = cache->GetFamily(MergeFamily::CubeTest, false);
            if (!parts)
                error = "no family of tank parts";
            else if (!parts->DoesTierExist(0))
                error = "the tank parts have no tiers";
        }
        if (!error.empty()) cache->_damage = file + ": " + error;
    }
    return *cache;
}

// Loads the catalogue if that has not happened yet. An empty text means that loading found nothing
// wrong.
const std::string& SO_MergeDatas::Damage() {
    return Instance()._damage;
}

// Passing null makes the next Instance call load from the resources again. A catalogue given here
// skips the checks made in Instance. References obtained earlier don't keep the old catalogue
// alive.
void SO_MergeDatas::SetInstance(std::shared_ptr<SO_MergeDatas> catalogue) {
    Cache() = std::move(catalogue);
}

// Reads as much as it can: an unreadable family is left out and the others stay. Only the first
// problem goes into `error`, which must be empty on entry to receive it; it may be null.
std::shared_ptr<SO_MergeDatas> SO_MergeDatas::FromJson(const Json& j, const std::string& file,
                                                       std::string* error) {
    auto out = std::make_shared<SO_MergeDatas>();
    JsonReader r(j, file);
    auto report = [&](const std::string& what) {
        if (error && error->empty()) *error = what;
    };
    if (!j.is_object()) {
        r.Fail("", "expected an object");
        report("not a JSON object");
        return out;
    }
    std::string base, bubble;
    r.Optional("prefabBaseGridObject", base);
    r.Optional("prefabBubble", bubble);
    out->prefabBaseGridObject = NamedItemTemplate(base);
    out->prefabBubble = NamedItemTemplate(bubble);
    if (r.Has("listMergeFamillies")) {
        const Json& list = j.at("listMergeFamillies");
        if (!list.is_array()) {
            r.Fail("listMergeFamillies", "expected an array");
            report("field 'listMergeFamillies' is not an array");
        } else {
            for (size_t i = 0; i < list.size(); ++i) {
                auto f = std::make_shared<SO_MergeFamily>();
                const std::string path = "listMergeFamillies[" + std::to_string(i) + "]";
                if (ReadFamily(list[i], file, path, *f))
                    out->listMergeFamillies.push_back(std::move(f));
                else
                    report("field '" + path + "' is unreadable");
            }
        }
    }
    // Comes last, so a more exact message from the list above is not replaced by this general one.
    if (!r.ok()) report("a field has the wrong type");
    return out;
}

// Replaces a template of the same name. Catalogues already loaded use the new one from their next
// clone on, since they look the name up each time.
void SO_MergeDatas::RegisterItemTemplate(const std::string& name, Template t) {
    ItemTemplates()[name] = std::move(t);
}

// Returns a copy, so replacing the entry later doesn't disturb a caller that is still building
// from it.
Template SO_MergeDatas::FindItemTemplate(const std::string& name) {
    auto& all = ItemTemplates();
    auto it = all.find(name);
    return it == all.end() ? Template{} : it->second;
}

// The first match wins if two entries share a type. The catalogue owns the family, so the pointer
// is good only as long as the catalogue lives.
SO_MergeFamily* SO_MergeDatas::GetFamily(MergeFamily mergeFamillyType, bool logError) const {
    for (const auto& f : listMergeFamillies) {
        if (f && f->mergeFamilyType == mergeFamillyType) return f.get();
    }
    if (logError) {
        Log::Error("Merge", "SO_MergeDatas : Cant find any MergeFamilly of type {}",
                   ToString(mergeFamillyType));
    }
    return nullptr;
}

SO_MergeFamily* SO_MergeDatas::GetFamily_Static(MergeFamily family, bool logError) {
    return Instance().GetFamily(family, logError);
}

MergeGridObject* SO_MergeDatas::CreateGridObject(MergeFamily family, int tier) {
    SO_MergeFamily* f = GetFamily_Static(family, true);
    // A missing family is logged by the lookup, but a missing tier returns null without a message
    // from here: GetNextEvolution may ask for the tier after the last one, and MergeWith then gets
    // no result.
    if (!f || !f->DoesTierExist(tier)) return nullptr;
    return f->CreateObject(tier);
}

MergeGridObject* SO_MergeDatas::CreateBubbleObject(MergeFamily family, int tier) {
    const Template& t = Instance().prefabBubble;
    if (!t) {
        Log::Error("Merge", "the merge catalogue has no bubble template");
        return nullptr;
    }
    MergeGridObject* item = SO_MergeFamily::InstantiateItem(t, family, tier, "bubble");
    if (!item) return nullptr;
    // The bubble template is the same for every family and tier; the part's own model is added to
    // it here.
    Node* visual = item->CreateObjectVisual(tier);
    if (!visual) {
        // The item has already said which tier is missing.
        Scene::Get().Destroy(&item->node());
        return nullptr;
    }
    item->SetObjectVisual(visual);
    return item;
}

}  // namespace Quavel
