#include "content/BattleRig.h"

#include "services/I18nManager.h"

#include "content/EnemyTankTemplate.h"

#include "battle/BattleCamera.h"
#include "battle/BattleMarkers.h"
#include "battle/Bullet.h"
#include "battle/ClearSightLine.h"
#include "battle/ExplosionImpact.h"
#include "battle/FloatingNumber.h"
#include "battle/LookAtCam.h"
#include "battle/Player.h"
#include "battle/RealisticUI.h"
#include "battle/TankController.h"
#include "content/ArenaBuilder.h"
#include "flow/Cam.h"
#include "flow/Game.h"
#include "flow/MenuGame.h"
#include "flow/VfxManager.h"
#include "foundation/GameLayers.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/ui/Widgets.h"

namespace content {

using namespace platform;
using namespace Quavel;

namespace {

constexpr float kShotMass = 2.5f;  // an impulse of 50 sends it at 20 m/s

// Smoke and flames that grow on the tank as it loses health: child i switches on when
// health falls to (9 - i) tenths, so the first ones are thin smoke, the last fire.
void BuildDamageFX(Node& player) {
    Scene& s = player.scene();
    Node* fx = s.CreateNode("DamageFX", &player);
    for (int i = 0; i < 10; ++i) {
        Node* n = s.CreateNode("Damage " + std::to_string(i), fx);
        // A step of 2.4 radians (about 137 degrees) scatters successive children around the hull
        // instead of lining them up. Child 0 sits at x 0.45, z 0; child 1 at about x -0.33, z
        // 0.34, and the heights cycle through 1.10, 1.15 and 1.20.
        float a = float(i) * 2.4f;
        n->SetLocalPosition({0.45f * std::cos(a), 1.1f + 0.05f * float(i % 3), 0.5f * std::sin(a)});
        auto* ps = n->AddComponent<ParticleSystem>();
        // Children 0 to 5 are smoke and 6 to 9 are fire, so by the rule above the first flame
        // belongs to three tenths of health.
        const bool fire = i >= 6;
        ps->main.loop = true;
        ps->main.startLifetime = MinMax(0.6f, 1.1f);
        ps->main.startSpeed = MinMax(0.8f, 1.6f);
        ps->main.startSize = fire ? MinMax(0.35f, 0.6f) : MinMax(0.4f, 0.75f);
        ps->main.startColor =
            fire ? vec4(1.f, 0.55f, 0.15f, 0.9f) : vec4(0.25f, 0.25f, 0.27f, 0.6f);
        // Room to spare: the faster emitter makes 14 a second living at most 1.1 s, about 15 at
        // once. Raise this if the rate or lifetime grows past it.
        ps->main.maxParticles = 40;
        ps->emission.rateOverTime = fire ? 14.f : 9.f;
        ps->shape.shape = ParticleShape::Cone;
        ps->shape.radius = 0.15f;
        ps->shape.angle = 15.f;
        ps->sizeOverLifetime.enabled = true;
        // Flames shrink as they burn out, while smoke starts small and swells as it thins.
        ps->sizeOverLifetime.start = fire ? 1.f : 0.6f;
        ps->sizeOverLifetime.end = fire ? 0.2f : 1.6f;
        ps->colorOverLifetime.enabled = true;
        ps->colorOverLifetime.color = Gradient::Between(
            vec4(1), fire ? vec4(0.4f, 0.1f, 0.05f, 0) : vec4(0.5f, 0.5f, 0.5f, 0));
        // Additive blending can only brighten what is behind it, which suits flames but would make
        // dark smoke vanish, so smoke keeps the default blend.
        if (fire) ps->blend = BlendMode::Additive;
        n->SetActive(false);
    }
    // Only the parent is handed over. A child's health step is carried by its creation order and
    // name alone, so keep the loop order and add no other children to this node.
    if (auto* p = player.GetComponent<Player>()) p->damageFX = fx;
}

// The ring under the player's tank: a flat, bright ring on the floor that no enemy
// has, so the player's tank is found at a glance (at dusk every tank wears the same
// tint). Shown in battle only (BattleMarkers).
Node* BuildRing(Node& player) {
    Node* ring = player.scene().CreateNode("PlayerRing", &player);
    ring->SetLocalPosition({0.f, 0.06f, 0.f});
    ring->SetLocalEulerAngles({90.f, 0.f, 0.f});  // its picture faces up
    auto* r = ring->AddComponent<SpriteRenderer>();
    r->sprite = ui::Sprite::Ring(0.16f)->texture;
    r->size = {3.6f, 3.6f};
    r->color = {0.35f, 0.9f, 1.f, 0.95f};
    ring->SetActive(false);
    return ring;
}

// The aim line: a thin bright strip along the turret's heading from the muzzle, shown
// while the turret stick is held (TankController), so the player sees where a shot
// will go. kAimLength metres of dashes, fading out toward its end.
Node* BuildAimLine(Node& player) {
    constexpr float kAimLength = 24.f;
    Scene& s = player.scene();
    Node* aim = s.CreateNode("AimLine", &player);
    for (int i = 0; i < 6; ++i) {
        // Dashes, each a little fainter: the line reads as a direction, not a wall.
        Node* dash = s.CreateNode("Dash " + std::to_string(i), aim);
        const float len = kAimLength / 6.f * 0.7f;
        dash->SetLocalPosition({0.f, 0.f, (float(i) + 0.5f) * kAimLength / 6.f});
        dash->SetLocalScale({0.24f, 0.04f, len});
        auto* r = dash->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Primitive(PrimitiveShape::Box);
        // The ring's colour: the player's own marks are all this cyan.
        r->material()->color = {0.35f, 0.9f, 1.f, 0.95f - 0.12f * float(i)};
        r->material()->unlit = true;
        r->material()->blend = BlendMode::Alpha;
    }
    aim->SetActive(false);
    return aim;
}

}  // namespace

const Template& DamageNumberTemplate() {
    // A number on a world canvas that faces the camera; FloatingNumber lifts and fades it.
    static const Template t{
        "DamageNumber", [](Node& root) {
            Scene& s = root.scene();
            root.AddComponent<LookAtCam>();
            Node* face = s.CreateNode("Face", &root);
            face->layer = ui::kUILayer;
            face->SetLocalEulerAngles({0, 180, 0});
            face->SetLocalScale(vec3(0.012f));
            face->AddComponent<ui::RectTransform>()->sizeDelta = {260, 110};
            face->AddComponent<ui::Canvas>()->renderMode = ui::RenderMode::World;
            ui::Text* text = ui::CreateText(face, "Value", ui::RectDef::Stretch(), "", 96.f);
            text->fontStyle = ui::FontStyle::Bold;
            text->outlineWidth = 8.f;
            text->outlineColor = {0.05f, 0.03f, 0.02f, 0.95f};
            text->wrap = false;
            text->raycastTarget = false;
            root.AddComponent<FloatingNumber>()->text = text;
        }};
    return t;
}

void RigPlayer(Player& p) {
    Node& n = p.node();
    n.tag = std::string(Quavel::Tags::Tank);
    auto* rb = n.GetComponent<Rigidbody>();
    if (!rb) rb = n.AddComponent<Rigidbody>();
    rb->SetMass(20.f);
    // Drag and friction bring the hull to rest once the stick is let go.
    rb->SetDrag(2.f);
    rb->SetAngularDrag(4.f);
    // Upright, and turned only by the steering (MoveRotation), never spun by a bump.
    rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
    rb->SetSleepThreshold(0.f);
    rb->SetIsKinematic(true);  // parked until a battle starts (Player switches it)
    auto* box = n.AddComponent<BoxCollider>();
    box->SetSize({1.5f, 1.2f, 1.9f});
    box->SetCenter({0, 0.62f, 0});
    box->SetFriction(0.8f);
    p.rotationSpeed = 240.f;
    p.bullet = PlayerShotTemplate();
    BuildDamageFX(n);
    if (!n.Find("PlayerRing")) BuildRing(n);
    if (!n.Find("AimLine")) BuildAimLine(n);
}

TankController* BuildBattleControls(Node& parent) {
    Node* controls = &parent;
    // Anchored at the bottom corners (a rectangle's pivot is its anchor), so the sticks
    // stay under the thumbs on any screen width.
    const ui::RectDef left = ui::RectDef::At({0, 0}, vec2(kStickSize), kStickMargin);
    const ui::RectDef right =
        ui::RectDef::At({1, 0}, vec2(kStickSize), {-kStickMargin.x, kStickMargin.y});
    const ui::RectDef fireAt =
        ui::RectDef::At({1, 0}, vec2(kFireSize), {-kFireMargin.x, kFireMargin.y});
    ui::Joystick* move = ui::CreateJoystick(controls, "moveJoystick", left, GamepadStick::Left);
    move->keys.left[0] = 'a';
    move->keys.left[1] = Key::Left;
    move->keys.right[0] = 'd';
    move->keys.right[1] = Key::Right;
    move->keys.down[0] = 's';
    move->keys.down[1] = Key::Down;
    move->keys.up[0] = 'w';
    move->keys.up[1] = Key::Up;
    ui::Joystick* rotate =
        ui::CreateJoystick(controls, "rotateJoystick", right, GamepadStick::Right);
    rotate->keys.left[0] = 'q';
    rotate->keys.right[0] = 'e';

    ui::Button* fire =
        ui::CreateButton(controls, "bShoot", fireAt, "FIRE", vec4(0.9f, 0.22f, 0.18f, 1.f));
    // The word comes from the language tables (the controls are built asleep, so the
    // element knows its key when it wakes).
    if (Node* label = fire->node().Find("Label"))
        label->AddComponent<Quavel::GameUtils::I18nElement>()->_key = "battle_fire";
    fire->pressOnGamepadFire = true;
    fire->pressOnKey = Key::Space;
    if (auto* img = fire->node().GetComponent<ui::Image>()) {
        img->sprite = ui::Sprite::Circle();
        img->shadowRadius = kFireSize * 0.5f;  // a round shadow under a round button
    }
    // The reload overlay: a dark sweep over the button that empties as it reloads.
    ui::Image* cd = ui::CreateImage(&fire->node(), "Reload", ui::RectDef::Stretch(),
                                    ui::Sprite::Circle(), vec4(0.05f, 0.05f, 0.08f, 0.6f));
    cd->raycastTarget = false;
    cd->type = ui::ImageType::Filled;
    cd->fillMethod = ui::FillMethod::Radial360;
    cd->fillAmount = 0.f;

    auto* controller = controls->AddComponent<TankController>();
    controller->moveJoystick = move;
    controller->rotateJoystick = rotate;
    controller->bShoot = fire;
    // The mirrored controls keep only what a player reads: the reload sweep on the fire
    // button. (A 3D deck between the sticks mirrored what the thumbs already feel, and on
    // a narrow screen it had no room between them.)
    auto* deck = controls->AddComponent<RealisticUI>();
    deck->_cbButton = cd;
    deck->controller = controller;
    controller->realisticUI = deck;
    // The player's name, low between the sticks, on a dark pill narrow enough to
    // leave a gap to both sticks on the narrowest canvas (1248 units wide).
    ui::Image* plate = ui::CreatePanel(
        controls, "NamePlate",
        ui::RectDef::At({0.5f, 0}, {kNamePlateWidth, 70}, {0, kStickMargin.y + 40.f}),
        {0.07f, 0.08f, 0.12f, 0.6f});
    plate->raycastTarget = false;
    plate->shadow = false;
    ui::Text* name =
        ui::CreateText(&plate->node(), "textName", ui::RectDef::Stretch(8.f), "", 40.f);
    name->fontStyle = ui::FontStyle::Bold;
    name->wrap = false;
    name->bestFit = true;
    name->minSize = 33.f;  // 14.3 px on a 540 px wide phone
    name->raycastTarget = false;
    controller->textName = name;
    return controller;
}

const Template& PlayerShotTemplate() {
    static const Template t{
        "Bullet", [](Node& root) {
            Scene& s = root.scene();
            root.tag = std::string(Quavel::Tags::Bullet);
            auto* rb = root.AddComponent<Rigidbody>();
            rb->SetMass(kShotMass);
            rb->SetUseGravity(false);
            auto* sphere = root.AddComponent<SphereCollider>();
            sphere->SetRadius(0.35f);
            sphere->SetIsTrigger(true);
            root.AddComponent<Bullet>()->_typeBullet = TypeBullet::explosive;
            // A bright tracer: a glowing shell, a white-hot core
            // trail and a wider golden one, a few metres long.
            Node* look = s.CreateNode("Shell", &root);
            look->SetLocalScale(vec3(0.5f));
            auto* r = look->AddComponent<MeshRenderer>();
            r->mesh = Mesh::Primitive(PrimitiveShape::Sphere, 10);
            r->material()->color = {1.f, 0.95f, 0.6f, 1.f};
            r->material()->emissive = 1.f;
            auto* trail = look->AddComponent<TrailRenderer>();
            trail->time = 0.3f;
            trail->startWidth = 0.7f;
            trail->minVertexDistance = 0.1f;
            trail->blend = BlendMode::Additive;
            trail->colorGradient =
                Gradient::Between({1.f, 0.8f, 0.3f, 1.f}, {1.f, 0.35f, 0.05f, 0.f});
            Node* core = s.CreateNode("Core", look);
            auto* hot = core->AddComponent<TrailRenderer>();
            hot->time = 0.14f;
            hot->startWidth = 0.28f;
            hot->blend = BlendMode::Additive;
            hot->colorGradient = Gradient::Between({1.f, 1.f, 0.95f, 1.f}, {1.f, 0.9f, 0.6f, 0.f});
        }};
    return t;
}

const Template& ExplosionAreaTemplate() {
    static const Template t{"ExplosionImpact", [](Node& root) {
                                // A kinematic body so the area meets static trees too.
                                auto* rb = root.AddComponent<Rigidbody>();
                                rb->SetIsKinematic(true);
                                rb->SetUseGravity(false);
                                auto* sphere = root.AddComponent<SphereCollider>();
                                sphere->SetRadius(0.5f);
                                sphere->SetIsTrigger(true);
                                root.AddComponent<ExplosionImpact>();
                            }};
    return t;
}

void BuildBattleView(Scene& scene, MenuGame& menu, TankController& controls) {
    Cam* rig = QVBehaviour::CAM.get();
    Camera* cam = rig && rig->qvCamera ? rig->qvCamera.get() : Camera::main();
    Node* node = scene.CreateNode("BattleView");
    auto* view = node->AddComponent<BattleCamera>();
    view->camera = cam;
    if (rig) view->view = rig->CamBase;
    if (Node* band = menu.node().Find("TopBand"))
        view->topBand = band->GetComponent<ui::RectTransform>();
    for (ui::Joystick* stick : {controls.moveJoystick.get(), controls.rotateJoystick.get()})
        if (stick) view->bottomWidgets.emplace_back(stick->GetComponent<ui::RectTransform>());
    auto* sight = node->AddComponent<ClearSightLine>();
    sight->camera = cam;
    if (rig) sight->view = rig->CamBase;
    auto* markers = node->AddComponent<BattleMarkers>();
    markers->camera = cam;
    markers->view = view;
    // Arrows under the ranking and the buttons: the first children of the overlay.
    Node* arrows = ui::CreateUINode(&menu.node(), "EnemyArrows", ui::RectDef::Stretch());
    arrows->SetSiblingIndex(0);
    markers->arrowParent = arrows;
    if (Player* p = QVBehaviour::PLAYER.get()) markers->ring = p->node().Find("PlayerRing");
}

void BuildBattle(Scene& scene) {
    InstallArenaBuilder();
    InstallEnemyTanks();
    Game* game = QVBehaviour::GAME.get();
    if (Player* p = QVBehaviour::PLAYER.get())
        RigPlayer(*p);
    else
        Log::Warn("Battle", "the scene has no player tank");
    if (game && game->vfxManager) {
        game->vfxManager->prefabs.insert(game->vfxManager->prefabs.begin(),
                                         {"ExplosionImpact", ExplosionAreaTemplate()});
        game->vfxManager->prefabs.push_back({"DamageNumber", DamageNumberTemplate()});
        RegisterEnemyShot(*game->vfxManager);
    }
    if (game && game->menuGame && game->menuGame->controls) {
        TankController* c = BuildBattleControls(*game->menuGame->controls);
        if (Player* p = QVBehaviour::PLAYER.get()) {
            if (Node* aim = p->node().Find("AimLine")) c->aimLine = aim;
        }
        BuildBattleView(scene, *game->menuGame, *c);
    } else
        Log::Warn("Battle", "the battle overlay has no controls node; no sticks");
}

}  // namespace content
