#include "content/BattleRig.h"

#include "services/I18nManager.h"

#include "content/EnemyTankTemplate.h"

#include "foundation/GameLayers.h"
#include "battle/Bullet.h"
#include "battle/ExplosionImpact.h"
#include "battle/Player.h"
#include "battle/RealisticUI.h"
#include "battle/TankController.h"
#include "content/ArenaBuilder.h"
#include "flow/Game.h"
#include "flow/MenuGame.h"
#include "flow/VfxManager.h"
#include "foundation/GameLayers.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "foundation/GameLayers.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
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
        float a = float(i) * 2.4f;
        n->SetLocalPosition({0.45f * std::cos(a), 1.1f + 0.05f * float(i % 3), 0.5f * std::sin(a)});
        auto* ps = n->AddComponent<ParticleSystem>();
        const bool fire = i >= 6;
        ps->main.loop = true;
        ps->main.startLifetime = MinMax(0.6f, 1.1f);
        ps->main.startSpeed = MinMax(0.8f, 1.6f);
        ps->main.startSize = fire ? MinMax(0.35f, 0.6f) : MinMax(0.4f, 0.75f);
        ps->main.startColor =
            fire ? vec4(1.f, 0.55f, 0.15f, 0.9f) : vec4(0.25f, 0.25f, 0.27f, 0.6f);
        ps->main.maxParticles = 40;
        ps->emission.rateOverTime = fire ? 14.f : 9.f;
        ps->shape.shape = ParticleShape::Cone;
        ps->shape.radius = 0.15f;
        ps->shape.angle = 15.f;
        ps->sizeOverLifetime.enabled = true;
        ps->sizeOverLifetime.start = fire ? 1.f : 0.6f;
        ps->sizeOverLifetime.end = fire ? 0.2f : 1.6f;
        ps->colorOverLifetime.enabled = true;
        ps->colorOverLifetime.color = Gradient::Between(
            vec4(1), fire ? vec4(0.4f, 0.1f, 0.05f, 0) : vec4(0.5f, 0.5f, 0.5f, 0));
        if (fire) ps->blend = BlendMode::Additive;
        n->SetActive(false);
    }
    if (auto* p = player.GetComponent<Player>()) p->damageFX = fx;
}

Node* DeckPrim(Node* parent, const char* name, PrimitiveShape shape, vec3 pos, vec3 size, vec4 color,
               float emissive = 0.f) {
    Node* n = parent->scene().CreateNode(name, parent);
    n->SetLocalPosition(pos);
    n->SetLocalScale(size);
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = shape == PrimitiveShape::RoundedBox ? Mesh::RoundedBoxFor(size, 0.02f)
                                                  : Mesh::Primitive(shape, 16);
    r->material()->color = color;
    r->material()->emissive = emissive;
    return n;
}

// The 3D control deck: a small console riding just in front of the battle camera, low
// in the view between the two sticks: the stick ball on the left, the turret slider in
// the middle, the fire button on the right. Units: the deck's own (0.1 m).
void BuildDeck(RealisticUI& ui, Node& camera) {
    Scene& s = camera.scene();
    Node* deck = s.CreateNode("RealisticDeck", &camera);
    deck->SetLocalPosition({0.f, -1.08f, 3.f});
    deck->SetLocalEulerAngles({-70.f, 0.f, 0.f});  // its top toward the camera
    deck->SetLocalScale(vec3(0.1f));
    DeckPrim(deck, "Panel", PrimitiveShape::RoundedBox, {0, 0, 0}, {3.3f, 0.3f, 1.2f},
             {0.16f, 0.18f, 0.24f, 1});
    Node* ballBase = s.CreateNode("StickBase", deck);
    ballBase->SetLocalPosition({-1.1f, 0.15f, 0});  // screen left: the move stick's side
    DeckPrim(ballBase, "Socket", PrimitiveShape::Cylinder, {0, 0.03f, 0}, {0.8f, 0.06f, 0.8f},
             {0.08f, 0.09f, 0.12f, 1});
    Node* ball = s.CreateNode("Ball", ballBase);
    DeckPrim(ball, "Stem", PrimitiveShape::Cylinder, {0, 0.25f, 0}, {0.14f, 0.5f, 0.14f},
             {0.5f, 0.52f, 0.58f, 1});
    DeckPrim(ball, "Knob", PrimitiveShape::Sphere, {0, 0.55f, 0}, vec3(0.38f), {0.95f, 0.62f, 0.16f, 1});
    Node* track = DeckPrim(deck, "Track", PrimitiveShape::RoundedBox, {0, 0.17f, 0},
                           {1.2f, 0.06f, 0.16f}, {0.08f, 0.09f, 0.12f, 1});
    (void)track;
    Node* slider = s.CreateNode("Slider", deck);
    slider->SetLocalPosition({0, 0.2f, 0});
    Node* knob = s.CreateNode("Knob", slider);
    DeckPrim(knob, "Cap", PrimitiveShape::RoundedBox, {0, 0.08f, 0}, {0.22f, 0.16f, 0.34f},
             {0.24f, 0.56f, 0.96f, 1});
    Node* button = DeckPrim(deck, "FireButton", PrimitiveShape::Cylinder, {1.1f, 0.25f, 0},
                            {0.7f, 0.2f, 0.7f}, {0.9f, 0.22f, 0.18f, 1}, 0.2f);
    ui._joystickBall = ball;
    ui._joystickRotate = knob;
    ui._buttonShoot = button->GetComponent<MeshRenderer>();
    ui.deck = deck;
    deck->SetActive(false);  // shown with the controls
}

}  // namespace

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
    auto* deck = controls->AddComponent<RealisticUI>();
    deck->_cbButton = cd;
    controller->realisticUI = deck;
    return controller;
}

const Template& PlayerShotTemplate() {
    static const Template t{"Bullet", [](Node& root) {
                                Scene& s = root.scene();
                                root.tag = std::string(Quavel::Tags::Bullet);
                                auto* rb = root.AddComponent<Rigidbody>();
                                rb->SetMass(kShotMass);
                                rb->SetUseGravity(false);
                                auto* sphere = root.AddComponent<SphereCollider>();
                                sphere->SetRadius(0.35f);
                                sphere->SetIsTrigger(true);
                                root.AddComponent<Bullet>()->_typeBullet = TypeBullet::explosive;
                                Node* look = s.CreateNode("Shell", &root);
                                look->SetLocalScale(vec3(0.38f));
                                auto* r = look->AddComponent<MeshRenderer>();
                                r->mesh = Mesh::Primitive(PrimitiveShape::Sphere, 10);
                                r->material()->color = {1.f, 0.85f, 0.35f, 1.f};
                                r->material()->emissive = 1.f;
                                auto* trail = look->AddComponent<TrailRenderer>();
                                trail->time = 0.18f;
                                trail->startWidth = 0.3f;
                                trail->colorGradient = Gradient::Between({1.f, 0.8f, 0.3f, 0.9f},
                                                                         {1.f, 0.4f, 0.1f, 0.f});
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
        RegisterEnemyShot(*game->vfxManager);
    }
    if (game && game->menuGame && game->menuGame->controls) {
        TankController* c = BuildBattleControls(*game->menuGame->controls);
        game->menuGame->tankController = c;
        if (Camera* cam = Camera::main(); cam && c->realisticUI) BuildDeck(*c->realisticUI, cam->node());
    } else
        Log::Warn("Battle", "the battle overlay has no controls node; no sticks");
}

}  // namespace content
