#include "content/HomeBoard.h"

#include "merge/GridManagerExample.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridCursor.h"
#include "merge/MergeGridSlot.h"
#include "merge/SO_MergeDatas.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"

namespace content {

using namespace platform;
using namespace Quavel;

namespace {

// A slot: the tile under it and the anchor its item hangs from.
Template SlotTemplate() {
    return Template{"Slot", [](Node& root) {
                        Node* tile = root.scene().CreateNode("Tile", &root);
                        Node* anchor = root.scene().CreateNode("Anchor", &root);
                        anchor->SetLocalPosition({0, 0.02f, 0});
                        auto* slot = root.AddComponent<MergeGridSlot>();
                        slot->_visualSelf = tile;
                        slot->_objectParent = anchor;
                    }};
}

}  // namespace

Status BuildHomeBoard(Scene& scene, const HomeBoardLayout& layout) {
    Node* board = scene.CreateNode("HomeBoard");
    board->SetPosition(layout.centre);

    Node* gridNode = scene.CreateNode("HomeGrid", board);
    gridNode->SetActive(false);
    auto* grid = gridNode->AddComponent<MergeGrid>();
    grid->_gridSize = layout.gridSize;
    grid->_cellSize = layout.cellSize;
    grid->_cellScale = layout.cellScale;
    grid->_prefabGridSlot = SlotTemplate();
    // Cell (0, 0) sits at the grid parent's origin: shift it so the board is centred.
    Node* parent = scene.CreateNode("gridParent", gridNode);
    const vec2 step{layout.cellSize.x * layout.cellScale.x, layout.cellSize.y * layout.cellScale.y};
    parent->SetLocalPosition({-step.x * float(layout.gridSize.x - 1) / 2.f, 0,
                              -step.y * float(layout.gridSize.y - 1) / 2.f});
    grid->_gridParent = parent;
    // The board as an authored scene ships it: slots baked and laid out.
    grid->BakeGrid();
    grid->UpdateCellsPosition();
    // The surface the pointer is projected onto: a little wider than the grid, its top
    // level with the tiles.
    const int planeLayer = LayerMask::NameToLayer("PlaneLayer");
    Node* surface = scene.CreateNode("BoardSurface", gridNode);
    surface->layer = planeLayer;
    surface->SetLocalPosition({0, -0.05f, 0});
    auto* surfaceBox = surface->AddComponent<BoxCollider>();
    surfaceBox->SetSize({step.x * float(layout.gridSize.x) + 1.f, 0.1f,
                         step.y * float(layout.gridSize.y) + 1.f});
    gridNode->AddComponent<MergeGridCursor>();
    gridNode->AddComponent<GridManagerExample>();

    // The trash bin stands beside the board, level with row 0 (nearest the camera).
    Node* bin = scene.CreateNode("TrashBin", board);
    bin->tag = "Trash";
    bin->SetLocalPosition({step.x * float(layout.gridSize.x) / 2.f + 0.9f, 0,
                           -step.y * float(layout.gridSize.y - 1) / 2.f});
    Node* binVolume = scene.CreateNode("TrashVolume", bin);
    binVolume->layer = planeLayer;
    binVolume->tag = "Trash";
    auto* binBox = binVolume->AddComponent<BoxCollider>();
    binBox->SetCenter({0, 0.6f, 0});
    binBox->SetSize({1.2f, 1.2f, 1.2f});

    gridNode->SetActive(true);
    return Status::Ok();
}

}  // namespace content
