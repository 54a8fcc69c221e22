#include "content/Forge.h"

#include "content/TankTemplate.h"
#include "forge/ForgeMenu.h"
#include "forge/ForgeSlot.h"
#include "forge/SlotVisuals.h"
#include "forge/Tank.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridCursor.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"

#include <array>
#include <string>

namespace content {

using namespace platform;
using namespace Quavel;

namespace {

// The slots' four-colour palette: border / background when filled, then when empty.
constexpr std::array<vec4, 4> kSlotColors{
    vec4(1.00f, 0.80f, 0.25f, 1),  // 0 border, filled: warm gold
    vec4(0.25f, 0.47f, 0.78f, 1),  // 1 background, filled: forge blue
    vec4(0.58f, 0.62f, 0.70f, 1),  // 2 border, empty: steel
    vec4(0.20f, 0.22f, 0.29f, 1),  // 3 background, empty: slate
};

struct SlotPlace {
    SlotType type;
    vec3 offset;  // from the forge centre, metres
};
// Left column canon over body, right column head over wheels, the tank between.
constexpr std::array<SlotPlace, 4> kSlotPlaces{{
    {SlotType::canon, {-2.35f, 0.f, -0.8f}},
    {SlotType::head, {2.35f, 0.f, -0.8f}},
    {SlotType::body, {-2.35f, 0.f, 0.8f}},
    {SlotType::wheels, {2.35f, 0.f, 0.8f}},
}};

// Plates lean toward the home camera (degrees about x: the plate's normal, local +y,
// turns toward +z).
constexpr float kSlotTilt = 35.f;

ForgeSlot* BuildSlot(Scene& scene, Node& parent, const SlotPlace& place) {
    Node* n = scene.CreateNode("ForgeSlot " + std::string(SlotTypeName(place.type)), &parent);
    n->SetLocalPosition(place.offset);
    n->SetLocalEulerAngles({kSlotTilt, 0, 0});
    n->SetLocalScale(vec3(ForgeSlot::kRestScale));
    n->layer = LayerMask::NameToLayer("SlotForge");
    auto* hit = n->AddComponent<BoxCollider>();
    hit->SetSize({1.1f, 0.6f, 1.1f});
    hit->SetCenter({0, 0.2f, 0});

    Node* border = scene.CreateNode("Border", n);
    Node* background = scene.CreateNode("Background", n);
    Node* icon = scene.CreateNode("Icon", n);
    Node* gauge = scene.CreateNode("Gauge", n);
    gauge->SetLocalPosition({0, 0.06f, -0.62f});
    Node* track = scene.CreateNode("Track", gauge);
    (void)track;
    Node* bar = scene.CreateNode("Bar", gauge);
    Node* anchor = scene.CreateNode("Anchor", n);
    anchor->SetLocalPosition({0, 0.45f, 0});

    auto* slot = n->AddComponent<ForgeSlot>();
    slot->slotType = place.type;
    slot->colors = kSlotColors;
    slot->slotBorder = border->AddComponent<TintedMesh>();
    slot->slotBackground = background->AddComponent<TintedMesh>();
    slot->slotImage = icon->AddComponent<TintedMesh>();
    auto* g = gauge->AddComponent<SlotGauge>();
    g->bar = bar;
    g->width = 0.9f;
    g->SetFillAmount(0);
    slot->fillUI = g;
    slot->parentObject = anchor;
    slot->slotBorder->SetColor(kSlotColors[2]);
    slot->slotBackground->SetColor(kSlotColors[3]);
    return slot;
}

// The home entry's forge steps on the first frame, until the game's state machine
// runs them when it enters Home: a fresh display tank, then the saved parts.
class ForgeHomeEntry : public QVBehaviour {
public:
    Ref<ForgeMenu> forge;
    void Start() override {
        if (!forge) return;
        forge->CreateNewPrefab();
        forge->RetrieveInfo();
    }
};

}  // namespace

ForgeMenu* BuildForge(Scene& scene, const ForgeRefs& refs) {
    Node* root = scene.CreateNode("Forge");
    root->SetPosition(kForgeCentre);
    Node* stand = scene.CreateNode("TankStand", root);
    Node* base = scene.CreateNode("tBaseTank", stand);
    base->SetLocalPosition({0, 0.35f, 0});
    base->SetLocalEulerAngles({0, 35, 0});  // three-quarter view, muzzle toward the camera

    auto* menu = root->AddComponent<ForgeMenu>();
    menu->prefabTankConstruction = TankConstructionTemplate();
    menu->tBaseTank = base;
    menu->mergeGrid = refs.grid;
    menu->mergeGridCursor = refs.cursor;
    menu->trashBin = refs.trashBin;
    for (const SlotPlace& place : kSlotPlaces)
        menu->slots.emplace_back(BuildSlot(scene, *root, place));
    return menu;
}

ForgeMenu* BuildHomeForge(Scene& scene) {
    ForgeRefs refs;
    refs.grid = scene.FindObjectOfType<MergeGrid>(true);
    refs.cursor = scene.FindObjectOfType<MergeGridCursor>(true);
    refs.trashBin = scene.Find("TrashBin");
    if (!refs.grid) Log::Warn("Forge", "the home scene has no merge grid");
    if (!refs.trashBin) Log::Warn("Forge", "the home scene has no TrashBin");
    ForgeMenu* menu = BuildForge(scene, refs);
    menu->node().AddComponent<ForgeHomeEntry>()->forge = menu;
    return menu;
}

}  // namespace content
