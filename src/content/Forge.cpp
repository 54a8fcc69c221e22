#include "content/Forge.h"

#include "content/TankTemplate.h"
#include "forge/DisplayTankFit.h"
#include "forge/ForgeMenu.h"
#include "forge/ForgeSlot.h"
#include "forge/SlotVisuals.h"
#include "forge/Tank.h"
#include "foundation/GameLayers.h"
#include "merge/GridManagerExample.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridCursor.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Model.h"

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
// The display tank, larger than the stand's own proportions suggest.
constexpr float kTankScale = 1.15f;
constexpr const char* kIconModels[4] = {"CanonIcon", "HeadIcon", "BodyIcon", "WheelsIcon"};

// Left column canon over body, right column head over wheels, the tank between. The
// home camera looks toward -z, so world -x is on the right of the screen and -z is
// up it.
constexpr std::array<SlotPlace, 4> kSlotPlaces{{
    {SlotType::canon, {2.4f, 0.f, -1.9f}},
    {SlotType::head, {-2.4f, 0.f, -1.9f}},
    {SlotType::body, {2.4f, 0.f, 1.55f}},
    {SlotType::wheels, {-2.4f, 0.f, 1.55f}},
}};

Node* Prim(Scene& scene, Node* parent, const char* name, PrimitiveShape shape, vec3 pos, vec3 size,
           vec4 color, float emissive = 0.f, float cornerRadius = 0.f) {
    Node* n = scene.CreateNode(name, parent);
    n->SetLocalPosition(pos);
    n->SetLocalScale(size);
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = shape == PrimitiveShape::RoundedBox ? Mesh::RoundedBoxFor(size, cornerRadius)
                                                  : Mesh::Primitive(shape, 24);
    r->material()->color = color;
    r->material()->emissive = emissive;
    return n;
}

// The display tank's stand: a round steel plinth with a glowing gold rim.
void BuildStand(Scene& scene, Node* stand) {
    Prim(scene, stand, "Plinth", PrimitiveShape::Cylinder, {0, 0.12f, 0}, {3.0f, 0.24f, 3.0f},
         {0.24f, 0.26f, 0.32f, 1});
    Prim(scene, stand, "Top", PrimitiveShape::Cylinder, {0, 0.27f, 0}, {2.65f, 0.08f, 2.65f},
         {0.34f, 0.37f, 0.45f, 1});
    Node* rim = Prim(scene, stand, "Rim", PrimitiveShape::Torus, {0, 0.3f, 0}, {2.75f, 0.6f, 2.75f},
                     {1.0f, 0.78f, 0.3f, 1}, 0.5f);
    rim->GetComponent<MeshRenderer>()->mesh = Mesh::Primitive(PrimitiveShape::Torus, 40, 0.03f);
    Prim(scene, stand, "Base", PrimitiveShape::Cylinder, {0, 0.02f, 0}, {3.3f, 0.04f, 3.3f},
         {0.15f, 0.16f, 0.2f, 1});
}

// Plates face the home camera: turned round (local +x to the screen's right, local +z
// up the screen) and leaning back by kSlotTilt degrees, so the plate's normal (local
// +y) points up and toward the camera.
constexpr float kSlotTilt = 35.f;

ForgeSlot* BuildSlot(Scene& scene, Node& parent, const SlotPlace& place) {
    Node* n = scene.CreateNode("ForgeSlot " + std::string(SlotTypeName(place.type)), &parent);
    n->SetLocalPosition(place.offset);
    n->SetLocalEulerAngles({-kSlotTilt, 180, 0});
    n->SetLocalScale(vec3(ForgeSlot::kRestScale));
    n->layer = GameLayers::kSlotForge;
    auto* hit = n->AddComponent<BoxCollider>();
    hit->SetSize({1.1f, 0.6f, 1.3f});
    hit->SetCenter({0, 0.2f, -0.1f});

    Node* border = Prim(scene, n, "Border", PrimitiveShape::RoundedBox, {0, 0, 0},
                        {1.0f, 0.06f, 1.0f}, vec4(1), 0.f, 0.12f);
    Node* background = Prim(scene, n, "Background", PrimitiveShape::RoundedBox, {0, 0.03f, 0},
                            {0.86f, 0.06f, 0.86f}, vec4(1), 0.f, 0.09f);
    Node* icon = scene.CreateNode("Icon", n);
    icon->SetLocalPosition({0, 0.07f, 0});
    AttachModel(*icon, std::string("Models/") + kIconModels[int(place.type)]);
    // The gauge runs under the plate (local -z: lower on the screen).
    Node* gauge = scene.CreateNode("Gauge", n);
    gauge->SetLocalPosition({0, 0.02f, -0.64f});
    Prim(scene, gauge, "Track", PrimitiveShape::RoundedBox, {0, 0, 0}, {0.96f, 0.05f, 0.13f},
         {0.1f, 0.11f, 0.14f, 1}, 0.f, 0.05f);
    Node* bar = Prim(scene, gauge, "Bar", PrimitiveShape::Box, {0, 0.02f, 0}, {0.9f, 0.05f, 0.08f},
                     {1.0f, 0.8f, 0.3f, 1}, 0.6f);
    // The part stands on the plate: upright but for leaning back with the plate's
    // tilt, so the camera sees its face rather than its top (the plate itself turns
    // round to face the camera; the part needs no turn, it spins on its own).
    Node* anchor = scene.CreateNode("Anchor", n);
    anchor->SetLocalPosition({0, 0.45f, 0});
    anchor->SetRotation(Euler({-kSlotTilt, 0, 0}));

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

}  // namespace

ForgeMenu* BuildForge(Scene& scene, const ForgeRefs& refs) {
    Node* root = scene.CreateNode("Forge");
    root->SetPosition(kForgeCentre);
    root->SetLocalScale(vec3(kForgeScale));
    Node* stand = scene.CreateNode("TankStand", root);
    stand->SetLocalScale(vec3(kStandScale));
    BuildStand(scene, stand);
    Node* base = scene.CreateNode("tBaseTank", stand);
    base->SetLocalPosition({0, 0.31f, 0});
    base->SetLocalScale(vec3(kTankScale));
    auto* shadow = base->AddComponent<BlobShadow>();  // on the plinth's top, under the tank
    shadow->radius = 1.25f * kForgeScale * kStandScale * kTankScale;
    shadow->groundY = kForgeCentre.y + 0.315f * kForgeScale * kStandScale;
    base->SetLocalEulerAngles({0, 35, 0});  // three-quarter view, muzzle toward the camera
    // Big tanks shrink to the stand's top (radius 1.15 here) and stay under the header.
    auto* fit = base->AddComponent<DisplayTankFit>();
    fit->maxRadius = 1.25f;
    fit->maxHeight = 1.45f;

    auto* menu = root->AddComponent<ForgeMenu>();
    fit->forge = menu;
    menu->prefabTankConstruction = TankConstructionTemplate();
    menu->tBaseTank = base;
    menu->mergeGrid = refs.grid;
    menu->mergeGridCursor = refs.cursor;
    menu->trashBin = refs.trashBin;
    for (const SlotPlace& place : kSlotPlaces)
        menu->slots.emplace_back(BuildSlot(scene, *root, place));
    LinkForgeToGrid(*menu, refs.cursor, refs.host);
    return menu;
}

void LinkForgeToGrid(ForgeMenu& forge, MergeGridCursor* cursor, GridManagerExample* host) {
    // Owned by the forge: its subscriptions end with it.
    if (cursor) {
        cursor->onTrashPointed.Subscribe(forge, [f = &forge](bool pointed) {
            if (pointed)
                f->FeedBackTrash();
            else
                f->KillFeedBackTrash();
        });
    }
    if (host) host->onStoreForgeObjects.Subscribe(forge, [f = &forge] { f->SaveForgeInfo(); });
}

ForgeMenu* BuildHomeForge(Scene& scene) {
    ForgeRefs refs;
    refs.grid = scene.FindObjectOfType<MergeGrid>(true);
    refs.cursor = scene.FindObjectOfType<MergeGridCursor>(true);
    refs.trashBin = scene.Find("TrashBin");
    refs.host = scene.FindObjectOfType<GridManagerExample>(true);
    if (!refs.grid) Log::Warn("Forge", "the home scene has no merge grid");
    if (!refs.trashBin) Log::Warn("Forge", "the home scene has no TrashBin");
    ForgeMenu* menu = BuildForge(scene, refs);
    return menu;
}

}  // namespace content
