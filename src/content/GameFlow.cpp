#include "content/GameFlow.h"

#include "battle/Player.h"
#include "content/Effects.h"
#include "content/HomeBoard.h"
#include "content/Menus.h"
#include "flow/Cam.h"
#include "flow/ChestManager.h"
#include "flow/Game.h"
#include "flow/HomeGuide.h"
#include "flow/MenuGame.h"
#include "flow/MenuHome.h"
#include "flow/MenuLose.h"
#include "flow/MenuWin.h"
#include "flow/VfxManager.h"
#include "forge/ForgeMenu.h"
#include "merge/GridManagerExample.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridCursor.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Model.h"
#include "platform/render/RotationConstraint.h"
#include "platform/render/VirtualCamera.h"
#include "platform/ui/Widgets.h"
#include "services/I18nManager.h"

namespace content {

using namespace platform;
using namespace Quavel;

namespace {

// Where the chest opens: over the gap between the forge and the grid, a little raised,
// nearer the grid so every slot is a short hop. It waits below the screen's bottom
// edge, toward the camera in the screen's middle column (the camera is at x -0.55), and
// rises into view over the grid and the play button: from the side it slid along the
// forge's lower slots on every screen shape.
constexpr vec3 kChestInView{-0.55f, 0.9f, -3.55f};
constexpr vec3 kChestOutOfView{-0.55f, 0.9f, 7.5f};

// The home view: the board's own framing, aimed a little nearer and opened a little
// wider, so the play button has the strip under the grid to itself.
HomeBoardLayout HomeView() {
    HomeBoardLayout layout;
    layout.cameraLookAt.z += 0.9f;
    layout.cameraFieldOfView += 3.5f;
    return layout;
}

void BuildCameraRig(Scene& scene) {
    const HomeBoardLayout layout = HomeView();
    // A camera the scene already has (a test framing one piece) is its author's to
    // place: the rig then drives no camera.
    Camera* given = Camera::main();
    Node* camNode = scene.CreateNode(given ? "RigCameraAnchor" : "Main Camera");
    if (given) camNode->SetActive(false);
    camNode->tag = "MainCamera";
    Camera* cam = nullptr;
    if (!given) {
        cam = camNode->AddComponent<Camera>();
        cam->fogStart = 30.f;
        cam->fogEnd = 70.f;
        auto* brain = camNode->AddComponent<CameraBrain>();
        brain->defaultBlend = 0.6f;
        Node* sun = scene.CreateNode("Sun");
        sun->SetEulerAngles({55, -35, 0});
        sun->AddComponent<DirectionalLight>();
    }
    AttachCameraToGrid(*camNode, layout);

    Node* rig = scene.CreateNode("CamRig");
    rig->SetActive(false);
    Node* merge = scene.CreateNode("posCamMerge", rig);
    merge->SetPosition(camNode->position());
    merge->SetRotation(camNode->rotation());
    Node* base = scene.CreateNode("CamBase", merge);
    auto* vBase = base->AddComponent<VirtualCamera>();
    vBase->priority = 10;
    base->AddComponent<NoiseChannel>();
    // The win view: a little higher and nearer than the battle view, looking down.
    Node* win = scene.CreateNode("CamWin", rig);
    win->SetActive(false);
    auto* vWin = win->AddComponent<VirtualCamera>();
    vWin->priority = 20;
    auto* shoot = win->AddComponent<NoiseChannel>();
    Node* cutscene = scene.CreateNode("cutsceneVCam", rig);
    cutscene->SetActive(false);
    auto* vCut = cutscene->AddComponent<VirtualCamera>();
    vCut->priority = 5;

    // The player's node: the battle anchor rides on it and turns with the turret.
    Node* playerNode = scene.CreateNode("Player");
    auto* player = playerNode->AddComponent<Player>();
    (void)player;
    Node* fight = scene.CreateNode("posCamFight", playerNode);
    auto* constraint = fight->AddComponent<RotationConstraint>();
    constraint->affectX = false;
    constraint->affectZ = false;
    win->SetParent(fight, false);
    win->SetLocalPosition({0.f, 9.f, 9.f});
    win->SetLocalEulerAngles({40.f, 180.f, 0.f});

    auto* c = rig->AddComponent<Cam>();
    c->posCamMerge = merge;
    c->posCamFight = fight;
    c->qvCamera = cam;
    c->rotConstraint = constraint;
    c->CamBase = vBase;
    c->CamWin = vWin;
    c->cutsceneVCam = vCut;
    c->noiseShootCam = shoot;
    rig->SetActive(true);
}

ChestManager* BuildChest(Scene& scene) {
    Node* root = scene.CreateNode("RewardChest");
    Node* out = scene.CreateNode("outViewPos", root);
    out->SetPosition(kChestOutOfView);
    Node* in = scene.CreateNode("inViewPos", root);
    in->SetPosition(kChestInView);

    Node* chest = scene.CreateNode("Chest", root);
    chest->SetPosition(kChestOutOfView);
    // Large enough to be the moment's centre on a phone: it opens over the hint's place.
    constexpr float k = 1.5f;
    chest->SetLocalScale(vec3(k));
    chest->SetEulerAngles({0.f, 180.f, 0.f});  // its lock faces the camera
    Node* body = scene.CreateNode("Base", chest);
    AttachModel(*body, "Models/ChestBase");
    // The lid turns about its back edge.
    Node* hinge = scene.CreateNode("LidPivot", chest);
    hinge->SetLocalPosition({0.f, 0.64f, -0.45f});
    Node* lid = scene.CreateNode("Lid", hinge);
    AttachModel(*lid, "Models/ChestLid");

    auto* anim = chest->AddComponent<Animator>();
    AnimationClip closed{
        "Closed",
        0.f,
        false,
        {{"LidPivot",
          AnimatedProperty::LocalEulerAngles,
          Interpolation::Linear,
          {{0.f, vec3(0.f)}}},
         {"", AnimatedProperty::LocalScale, Interpolation::Linear, {{0.f, vec3(k)}}}}};
    // The lid swings open past upright with a small bounce; the chest squashes once.
    AnimationClip open{
        "Open",
        0.5f,
        false,
        {{"LidPivot",
          AnimatedProperty::LocalEulerAngles,
          Interpolation::Smooth,
          {{0.f, vec3(0.f)}, {0.3f, vec3(-118.f, 0, 0)}, {0.5f, vec3(-105.f, 0, 0)}}},
         {"",
          AnimatedProperty::LocalScale,
          Interpolation::Smooth,
          {{0.f, vec3(k)},
           {0.12f, k * vec3(1.09f, 0.86f, 1.09f)},
           {0.3f, k * vec3(0.95f, 1.05f, 0.95f)},
           {0.5f, vec3(k)}}}}};
    anim->AddClip(closed);
    anim->AddClip(open);
    anim->AddTransition({"Open", "", "Open"});

    auto* manager = root->AddComponent<ChestManager>();
    manager->chest = chest;
    manager->outViewPos = out;
    manager->inViewPos = in;
    manager->chestAnim = anim;

    // "+N" over the chest while it still holds parts that found no free slot.
    Node* canvas = ui::CreateCanvas(scene, "ChestCounter", 12);
    ui::Text* count =
        ui::CreateText(canvas, "waitingCount", ui::RectDef::At({0.5f, 0.5f}, {260, 120}), "+1",
                       84.f, {1.f, 0.86f, 0.3f, 1.f});
    count->fontStyle = ui::FontStyle::Bold;
    count->outlineWidth = 10.f;
    count->outlineColor = {0.33f, 0.18f, 0.08f, 0.95f};
    count->node().SetActive(false);
    manager->waitingCount = count;

    // "A gift for you!" over the open chest on the first launch.
    ui::Text* gift =
        ui::CreateText(canvas, "giftTitle", ui::RectDef::At({0.5f, 0.5f}, {1100, 150}, {0, 330}),
                       "home_gift", 96.f, {1.f, 0.86f, 0.3f, 1.f});
    gift->fontStyle = ui::FontStyle::Bold;
    gift->outlineWidth = 10.f;
    gift->outlineColor = {0.33f, 0.18f, 0.08f, 0.95f};
    gift->wrap = false;
    gift->bestFit = true;
    gift->raycastTarget = false;
    gift->node().SetActive(false);  // asleep, so its localised text knows its key on waking
    gift->node().AddComponent<GameUtils::I18nElement>()->_key = "home_gift";
    manager->giftTitle = &gift->node();
    return manager;
}

// The first-session guide: the hint that follows the board, and the hand pointer.
void BuildGuide(Scene& scene, Game& game, Node* homeHud) {
    Node* canvas = ui::CreateCanvas(scene, "Guide", 11);  // over the header, under the chest's
    canvas->SetActive(false);
    Node* hand = ui::CreateUINode(canvas, "Pointer", ui::RectDef::At({0.f, 0.f}, {10, 10}));
    // The finger's tip at the node, the hand above it pointing down: the tier numbers
    // sit at the parts' bases' front right, under a part's middle where the finger
    // presses, so a hand hanging below covered the number of the part it showed.
    // A ring where the finger presses makes the tap and the drag's start easy to see.
    ui::Image* ring = ui::CreateImage(hand, "Press", ui::RectDef::At({0.5f, 0.5f}, {120, 120}),
                                      ui::Sprite::Ring(0.18f), {1.f, 1.f, 1.f, 0.85f});
    ring->raycastTarget = false;
    ui::Text* down =
        ui::CreateText(hand, "HandDown", ui::RectDef::At({0.5f, 0.5f}, {360, 360}, {-20, 110}),
                       "\u261F", 280.f, vec4(1.f));
    down->outlineWidth = 14.f;
    down->outlineColor = {0.20f, 0.12f, 0.06f, 0.95f};
    down->wrap = false;
    down->raycastTarget = false;
    hand->SetActive(false);

    auto* guide = canvas->AddComponent<HomeGuide>();
    guide->pointer = hand;
    guide->forge = game.menuForge;
    guide->grid = scene.FindObjectOfType<MergeGrid>(true);
    guide->cursor = scene.FindObjectOfType<MergeGridCursor>(true);
    guide->chest = game.chestManager;
    if (homeHud) {
        if (Node* text = homeHud->Find("Hint/Text"))
            guide->hint = text->GetComponent<GameUtils::I18nElement>();
        if (Node* play = homeHud->Find("bPlay")) guide->playButton = play;
    }
    canvas->SetActive(true);
}

}  // namespace

void BuildFlowRig(Scene& scene) {
    Node* gameNode = scene.CreateNode("Game");
    auto* game = gameNode->AddComponent<Game>();
    game->bin = scene.CreateNode("Bin", gameNode);
    BuildCameraRig(scene);
}

Status BuildFlow(Scene& scene, Node* homeHud) {
    Game* game = QVBehaviour::GAME.get();
    if (!game) return Status::Error("the game flow rig was not built");
    game->chestManager = BuildChest(scene);
    if (homeHud)
        for (const char* piece : {"Hint", "TankStats"})
            if (Node* n = homeHud->Find(piece)) game->chestManager->giveWay.emplace_back(n);
    game->vfxManager = BuildEffects(scene);
    if (homeHud) game->menuHome = BuildMenuHome(*homeHud);
    game->menuGame = BuildMenuGame(scene);
    game->menuWin = BuildMenuWin(scene);
    game->menuLose = BuildMenuLose(scene);
    game->menuForge = scene.FindObjectOfType<ForgeMenu>(true);
    game->grid = scene.FindObjectOfType<GridManagerExample>(true);
    if (GridManagerExample* host = game->grid.get()) {
        // Without a main camera the grid's cursor casts through the rig's camera.
        Cam* rig = scene.FindObjectOfType<Cam>(true);
        if (MergeGridCursor* cursor = host->_cursor.get(); cursor && rig)
            cursor->rigCamera = rig->qvCamera;
        // The grid's effects come from the flow's catalogue, under the game's bin.
        Ref<VfxManager> vfx = game->vfxManager;
        Ref<Node> bin = game->bin;
        host->playEffect = [vfx, bin](const std::string& name, vec3 position, float size) {
            return vfx ? vfx->GetNPlayVfxCustomParent(name, position, quat(1, 0, 0, 0), bin.get(),
                                                      size)
                       : nullptr;
        };
    }
    BuildGuide(scene, *game, homeHud);
    if (!game->menuForge) Log::Warn("Scene", "the scene has no forge");
    if (!game->grid) Log::Warn("Scene", "the scene has no grid host");
    return Status::Ok();
}

}  // namespace content
