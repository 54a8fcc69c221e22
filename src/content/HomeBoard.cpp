#include "content/HomeBoard.h"

#include "content/BubbleTemplate.h"
#include "foundation/GameLayers.h"

#include "flow/KeepLayoutWidthInView.h"
#include "merge/GridManagerExample.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridCursor.h"
#include "merge/MergeGridObjectMergeable.h"
#include "merge/MergeGridSlot.h"
#include "merge/SO_MergeDatas.h"
#include "merge/TierLabel.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Model.h"
#include "platform/ui/Widgets.h"

namespace content {

using namespace platform;
using namespace Quavel;

namespace {

// A tank part lying on the board: the model holder bobs and spins above a soft shadow.
Template ItemTemplate() {
    return Template{"Item", [](Node& root) {
                        Node* visual = root.scene().CreateNode("Visual", &root);
                        auto* shadow = root.AddComponent<BlobShadow>();
                        shadow->radius = 0.5f;
                        shadow->opacity = 0.4f;
                        shadow->fadeHeight = 3.f;
                        auto* item = root.AddComponent<MergeGridObjectMergeable>();
                        item->_visualTransform = visual;
                        root.AddComponent<TierLabel>();
                    }};
}

// A slot: the tile under it and the anchor its item hangs from.
Template SlotTemplate() {
    return Template{"Slot", [](Node& root) {
                        Node* tile = root.scene().CreateNode("Tile", &root);
                        AttachModel(*tile, "Models/ItemTile");
                        Node* anchor = root.scene().CreateNode("Anchor", &root);
                        anchor->SetLocalPosition({0, 0.02f, 0});
                        auto* slot = root.AddComponent<MergeGridSlot>();
                        slot->_visualSelf = tile;
                        slot->_objectParent = anchor;
                    }};
}

MeshRenderer* AddSlab(Scene& scene, Node* parent, const char* name, vec3 pos, vec3 size,
                      float radius, vec4 color) {
    Node* n = scene.CreateNode(name, parent);
    n->SetLocalPosition(pos);
    n->SetLocalScale(size);
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = Mesh::RoundedBoxFor(size, radius, 2);
    r->material()->color = color;
    return r;
}

// Every second tile a shade darker: a checker that makes the cells easy to count.
void ShadeTiles(MergeGrid& grid) {
    auto& m = grid.list2DSlots();
    for (int y = 0; y < m.Count(); ++y) {
        for (int x = 0; x < m[y].Count(); ++x) {
            MergeGridSlot* slot = m(y, x).get();
            if (!slot || !slot->visualSelf() || (x + y) % 2 == 0) continue;
            for (MeshRenderer* r :
                 slot->visualSelf()->GetComponentsInChildren<MeshRenderer>(true)) {
                vec4& c = r->material()->color;
                c = vec4(vec3(c) * 0.9f, c.a);
            }
        }
    }
}

}  // namespace

void AttachCameraToGrid(Node& camera, const HomeBoardLayout& layout) {
    camera.SetPosition(layout.centre + layout.cameraPosition);
    camera.LookAt(layout.centre + layout.cameraLookAt);
    if (auto* cam = camera.GetComponent<Camera>()) cam->fieldOfView = layout.cameraFieldOfView;
    auto* fit = camera.GetComponent<KeepLayoutWidthInView>();
    if (!fit) fit = camera.AddComponent<KeepLayoutWidthInView>();
    fit->fieldOfView = layout.cameraFieldOfView;
    fit->Fit();
}

void AddHeldPartCamera(Camera& main) {
    const uint32_t held = 1u << GameLayers::kHeldPart;
    main.cullingMask &= ~held;
    if (main.node().Find("HeldPartCamera")) return;
    Node* n = main.scene().CreateNode("HeldPartCamera", &main.node());
    auto* overlay = n->AddComponent<Camera>();
    overlay->depth = main.depth + 1;
    overlay->clearFlags = CameraClear::DepthOnly;
    overlay->cullingMask = held;
    overlay->fieldOfView = main.fieldOfView;
    overlay->nearClipPlane = main.nearClipPlane;
    overlay->farClipPlane = main.farClipPlane;
}

namespace {

// The board's measures in world units, from its layout: the distance between cell
// centres and the size of the tiled area.
struct BoardMeasures {
    vec2 step;
    vec2 extent;
};

BoardMeasures MeasureBoard(const HomeBoardLayout& layout) {
    const vec2 step{layout.cellSize.x * layout.cellScale.x, layout.cellSize.y * layout.cellScale.y};
    return {step, {step.x * float(layout.gridSize.x), step.y * float(layout.gridSize.y)}};
}

// The camera first: the cursor takes the main camera while it wakes. Until the camera
// rig exists, the home scene's start-up makes the home camera and puts it on the grid
// view itself; a camera the scene already has is its author's to place.
void EnsureHomeCamera(Scene& scene, const HomeBoardLayout& layout) {
    if (Camera::main()) return;
    Node* camNode = scene.CreateNode("Main Camera");
    camNode->tag = "MainCamera";
    auto* cam = camNode->AddComponent<Camera>();
    cam->fogStart = 30.f;
    cam->fogEnd = 70.f;
    AttachCameraToGrid(*camNode, layout);
    Node* sun = scene.CreateNode("Sun");
    sun->SetEulerAngles({55, -35, 0});
    sun->AddComponent<DirectionalLight>();
}

// Ground and the board's wooden frame under the tiles.
void AddGroundAndFrame(Scene& scene, Node* board, const BoardMeasures& m) {
    Node* ground = scene.CreateNode("Ground", board);
    // 160 m deep, most of it away from the camera: a narrow window opens the view up
    // (KeepLayoutWidthInView) until its top edge meets the ground some 45 m away, and
    // the fog (gone pale by 70 m) must reach before any edge of it shows.
    ground->SetLocalPosition({0, -0.32f, -50.f});
    ground->SetLocalScale({160, 1, 160});
    auto* r = ground->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Primitive(PrimitiveShape::Plane);
    r->material()->color = {0.55f, 0.76f, 0.45f, 1};
    AddSlab(scene, board, "BoardFrame", {0, -0.2f, 0},
            {m.extent.x + 0.5f, 0.24f, m.extent.y + 0.5f}, 0.18f, {0.62f, 0.42f, 0.26f, 1});
    AddSlab(scene, board, "BoardFelt", {0, -0.09f, 0},
            {m.extent.x + 0.1f, 0.06f, m.extent.y + 0.1f}, 0.1f, {0.36f, 0.30f, 0.27f, 1});
}

// The merge grid on its (still inactive) node, slots baked and laid out as an authored
// scene ships it.
MergeGrid* AddGrid(Scene& scene, Node* gridNode, const HomeBoardLayout& layout,
                   const BoardMeasures& m) {
    auto* grid = gridNode->AddComponent<MergeGrid>();
    grid->_gridSize = layout.gridSize;
    grid->_cellSize = layout.cellSize;
    grid->_cellScale = layout.cellScale;
    grid->_prefabGridSlot = SlotTemplate();
    // Cell (0, 0) sits at the grid parent's origin: shift it so the board is centred,
    // and turn the parent round so that, for the camera looking toward -z, columns run
    // to the right of the screen and rows away from the camera (row 0 at the bottom).
    Node* parent = scene.CreateNode("gridParent", gridNode);
    parent->SetLocalPosition({m.step.x * float(layout.gridSize.x - 1) / 2.f, 0,
                              m.step.y * float(layout.gridSize.y - 1) / 2.f});
    parent->SetLocalEulerAngles({0, 180, 0});
    grid->_gridParent = parent;
    grid->BakeGrid();
    grid->UpdateCellsPosition();
    ShadeTiles(*grid);
    return grid;
}

// The surface the pointer is projected onto (a little wider than the grid, its top
// level with the tiles) and the cursor that drags parts over it.
MergeGridCursor* AddPointer(Scene& scene, Node* gridNode, const BoardMeasures& m) {
    GameLayers::Register();
    Node* surface = scene.CreateNode("BoardSurface", gridNode);
    surface->layer = GameLayers::kPlaneLayer;
    surface->SetLocalPosition({0, -0.05f, 0});
    auto* surfaceBox = surface->AddComponent<BoxCollider>();
    surfaceBox->SetSize({m.extent.x + 1.f, 0.1f, m.extent.y + 1.f});
    auto* cursor = gridNode->AddComponent<MergeGridCursor>();
    cursor->heldLayer = GameLayers::kHeldPart;
    return cursor;
}

// The trash bin stands beside the board on the screen's right (world -x), level with
// row 0, nearest the camera and the player's thumb.
void AddTrashBin(Scene& scene, Node* board, MergeGridCursor& cursor, const HomeBoardLayout& layout,
                 const BoardMeasures& m) {
    Node* bin = scene.CreateNode("TrashBin", board);
    cursor.trashBin = bin;
    bin->SetLocalPosition(
        {-(m.extent.x / 2.f + 0.8f), -0.08f, m.step.y * float(layout.gridSize.y - 1) / 2.f});
    // The forge grows the bin node itself as hover feedback (1 at rest, 1.25 over it),
    // so the model's own size lives on a child.
    Node* binModel = scene.CreateNode("Model", bin);
    binModel->SetLocalScale(vec3(0.85f));
    AttachModel(*binModel, "Models/ItemTrashBin");
    auto* binShadow = bin->AddComponent<BlobShadow>();
    binShadow->radius = 0.75f;
    binShadow->groundY = -0.3f;
    Node* binVolume = scene.CreateNode("TrashVolume", bin);
    binVolume->layer = GameLayers::kPlaneLayer;
    binVolume->tag = std::string(Quavel::Tags::Trash);
    auto* binBox = binVolume->AddComponent<BoxCollider>();
    binBox->SetCenter({0, 0.5f, 0});
    binBox->SetSize({1.1f, 1.1f, 1.1f});
}

}  // namespace

Status BuildHomeBoard(Scene& scene, const HomeBoardLayout& layout) {
    SO_MergeDatas::RegisterItemTemplate("ItemMergeable", ItemTemplate());
    RegisterBubbleTemplate();

    EnsureHomeCamera(scene, layout);
    // A dragged part is drawn over everything it passes (the display tank, its stand):
    // its models go on the HeldPart layer, which only an overlay camera riding on the
    // main one draws, after the scene and on a cleared depth.
    if (Camera* main = Camera::main()) AddHeldPartCamera(*main);
    // The parts' tier numbers, over the 3D view and under the header.
    TierLabel::screenCanvas = ui::CreateCanvas(scene, "PartLabels", 5);

    const BoardMeasures m = MeasureBoard(layout);
    Node* board = scene.CreateNode("HomeBoard");
    board->SetPosition(layout.centre);
    AddGroundAndFrame(scene, board, m);

    // The grid's node stays inactive while it is filled, and wakes (loading the save)
    // once the board is whole.
    Node* gridNode = scene.CreateNode("HomeGrid", board);
    gridNode->SetActive(false);
    AddGrid(scene, gridNode, layout, m);
    MergeGridCursor* cursor = AddPointer(scene, gridNode, m);
    gridNode->AddComponent<GridManagerExample>();
    AddTrashBin(scene, board, *cursor, layout, m);

    gridNode->SetActive(true);
    return Status::Ok();
}

}  // namespace content
