#include "content/EnemyTankTemplate.h"

#include "battle/EnemyBullet.h"
#include "battle/EnemyTank.h"
#include "battle/LookAtCam.h"
#include "battle/RoamBehaviour.h"
#include "battle/TargetSelect.h"
#include "content/ArenaBuilder.h"
#include "content/TankTemplate.h"
#include "flow/VfxManager.h"
#include "foundation/GameLayers.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Widgets.h"

namespace content {

using namespace platform;
using namespace Quavel;

namespace {

constexpr int kDamageEffects = 10;
constexpr float kPivotHeight = kHeadPos.y;  // the tank's origin above the ground, metres
constexpr float kLabelHeight = 2.7f;        // metres above the ground
constexpr float kLabelScale = 0.017f;       // metres per canvas unit of the label

EnemyBase LoadBase() {
    EnemyBase b;
    auto json = Resources::LoadJson("Stats/EnemyBase");
    if (!json) {
        Log::Error("Battle", "assets/Stats/EnemyBase.json missing: enemies get no base stats");
        b.sensorRadius = 12;
        return b;
    }
    JsonReader r(*json, "assets/Stats/EnemyBase.json");
    r.Optional("maxHp", b.maxHp);
    r.Optional("reloadTimer", b.reloadTimer);
    r.Optional("topTankrotationSpeed", b.topTankrotationSpeed);
    r.Optional("damageBullet", b.damageBullet);
    r.Optional("speed", b.speed);
    r.Optional("sensorRadius", b.sensorRadius);
    return b;
}

// One damage effect: black smoke rising from a spot of the hull, with a few embers
// in every second one.
void AddDamageEffect(Node& parent, int i) {
    Node* fx = parent.scene().CreateNode("DamageFx" + std::to_string(i), &parent);
    const float a = float(i) * 2.4f;  // spread round the hull
    fx->SetLocalPosition({std::cos(a) * 0.45f, 0.9f + 0.05f * float(i % 3), std::sin(a) * 0.6f});
    auto* smoke = fx->AddComponent<ParticleSystem>();
    smoke->main.startLifetime = {0.8f, 1.4f};
    smoke->main.startSpeed = {1.2f, 2.f};
    smoke->main.startSize = {0.35f, 0.6f};
    smoke->main.startColor = {0.18f, 0.17f, 0.17f, 0.75f};
    smoke->emission.rateOverTime = 9;
    smoke->shape.shape = ParticleShape::Cone;
    smoke->shape.angle = 12;
    smoke->sizeOverLifetime.enabled = true;
    smoke->sizeOverLifetime.start = 0.6f;
    smoke->sizeOverLifetime.end = 1.6f;
    smoke->colorOverLifetime.enabled = true;
    smoke->colorOverLifetime.color = Gradient::Between({1, 1, 1, 1}, {1, 1, 1, 0});
    if (i % 2 == 0) {
        Node* embers = parent.scene().CreateNode("Embers", fx);
        auto* fire = embers->AddComponent<ParticleSystem>();
        fire->main.startLifetime = {0.3f, 0.5f};
        fire->main.startSpeed = {1.5f, 2.5f};
        fire->main.startSize = {0.12f, 0.22f};
        fire->main.startColor = {1.f, 0.55f, 0.12f, 1.f};
        fire->emission.rateOverTime = 14;
        fire->shape.angle = 20;
        fire->colorOverLifetime.enabled = true;
        fire->colorOverLifetime.color = Gradient::Between({1, 1, 0.6f, 1}, {1, 0.2f, 0, 0});
    }
    fx->SetActive(false);
}

void AddTrail(Node& parent, float x) {
    Node* n = parent.scene().CreateNode("Trail", &parent);
    n->SetLocalPosition({x, 0.06f, -0.75f});
    auto* t = n->AddComponent<TrailRenderer>();
    t->time = 0.7f;
    t->startWidth = 0.28f;
    t->endWidth = 0.18f;
    t->minVertexDistance = 0.15f;
    t->colorGradient = Gradient::Between({0.33f, 0.27f, 0.2f, 0.55f}, {0.33f, 0.27f, 0.2f, 0.f});
}

// The label: nickname over a life bar (clear of it), on a world canvas that faces the
// camera.
void AddLabel(Node& root, EnemyTank& tank) {
    Scene& s = root.scene();
    // The label turns its +z toward the camera; its canvas, drawn readable from its
    // -z side, is a child turned half round.
    Node* label = s.CreateNode("Label", &root);
    label->SetLocalPosition({0, kLabelHeight - kPivotHeight, 0});
    label->AddComponent<LookAtCam>();
    Node* face = s.CreateNode("Face", label);
    face->layer = ui::kUILayer;
    face->SetLocalEulerAngles({0, 180, 0});
    face->SetLocalScale(vec3(kLabelScale));
    auto* rt = face->AddComponent<ui::RectTransform>();
    rt->sizeDelta = {320, 130};
    face->AddComponent<ui::Canvas>()->renderMode = ui::RenderMode::World;
    face->AddComponent<ui::CanvasGroup>();  // BattleMarkers fades it out of the top band
    ui::Text* name =
        ui::CreateText(face, "Pseudo", ui::RectDef::At({0.5f, 1.f}, {320, 72}, {0, -2}), "", 60.f);
    name->fontStyle = ui::FontStyle::Bold;
    name->outlineWidth = 6.f;
    name->outlineColor = {0.05f, 0.05f, 0.08f, 0.9f};
    name->wrap = false;
    name->bestFit = true;
    name->minSize = 30.f;
    ui::Image* back =
        ui::CreateImage(face, "LifeBack", ui::RectDef::At({0.5f, 0.f}, {240, 34}, {0, 26}),
                        ui::Sprite::RoundedRect(12), {0.08f, 0.08f, 0.1f, 0.85f});
    back->type = ui::ImageType::Sliced;
    ui::Image* fill = ui::CreateImage(back->node().parent(), "LifeFill",
                                      ui::RectDef::At({0.5f, 0.f}, {228, 24}, {0, 26}), nullptr,
                                      {0.93f, 0.23f, 0.2f, 1.f});
    fill->type = ui::ImageType::Filled;
    fill->fillMethod = ui::FillMethod::Horizontal;
    fill->fillOrigin = ui::FillOrigin::Left;
    // A label over the arena is no button: it must never take the pointer (the home
    // screen's drags pass over the arena's labels, seen through the home camera).
    back->raycastTarget = false;
    fill->raycastTarget = false;
    name->raycastTarget = false;
    tank.nameGO = label;
    tank.pseudoText = name;
    tank.fillLife = fill;
}

}  // namespace

const EnemyBase& EnemyBaseValues() {
    static const EnemyBase base = LoadBase();
    return base;
}

void BuildEnemyTank(Node& root, Node* route) {
    Scene& s = root.scene();
    const EnemyBase& base = EnemyBaseValues();
    root.tag = "Enemy";
    // The tank's origin is at turret height (the parts hang below it): an enemy aims
    // from its origin at the target's ground point lifted to its turret's height, so
    // this keeps its shots level, at the height of a hull, instead of rising over it.
    root.SetLocalPosition(root.localPosition() + vec3(0, kPivotHeight, 0));
    if (route) route->SetLocalPosition(route->localPosition() - vec3(0, kPivotHeight, 0));
    const vec3 down{0, -kPivotHeight, 0};
    auto* rb = root.AddComponent<Rigidbody>();
    rb->SetMass(5.f);
    rb->SetDrag(1.f);
    rb->SetAngularDrag(5.f);
    rb->SetConstraints(RigidbodyConstraints::FreezeRotationX |
                       RigidbodyConstraints::FreezeRotationZ);
    auto* hull = root.AddComponent<BoxCollider>();
    hull->SetSize({1.5f, 1.5f, 2.f});
    hull->SetCenter(vec3(0, 0.75f, 0) + down);
    hull->SetFriction(0.3f);
    auto* shadow = root.AddComponent<BlobShadow>();
    shadow->radius = 1.3f;

    auto* tank = root.AddComponent<EnemyTank>();
    auto* roam = root.AddComponent<RoamBehaviour>();
    tank->maxHp = base.maxHp;
    tank->reloadTimer = base.reloadTimer;
    tank->topTankrotationSpeed = base.topTankrotationSpeed;
    tank->damageBullet = base.damageBullet;
    tank->speed = base.speed;
    tank->stopMove = true;
    tank->_rb = rb;
    tank->_collider = hull;
    tank->roamBehaviour = roam;

    Node* bottom = s.CreateNode("bottom", &root);
    bottom->SetLocalPosition(kBottomPos + down);
    AddPartModels(*bottom, "Body", false);
    Node* wheels = s.CreateNode("wheels", &root);
    wheels->SetLocalPosition(kWheelsPos + down);
    AddPartModels(*wheels, "Wheels", false);
    // The turret pivot turns; its models sit on a node of their own, beside the canon
    // and the muzzle, so choosing a head model never touches the canon.
    Node* head = s.CreateNode("head", &root);
    head->SetLocalPosition(kHeadPos + down);
    Node* headModels = s.CreateNode("headModels", head);
    AddPartModels(*headModels, "Head", false);
    Node* canon = s.CreateNode("canon", head);
    canon->SetLocalPosition(kCanonPos - kHeadPos);
    AddPartModels(*canon, "Canon", false);
    Node* muzzle = s.CreateNode("spawnBullet", head);
    muzzle->SetLocalPosition(kMuzzlePos - kHeadPos);
    tank->_topTank = head;
    tank->_bulletSpawn = muzzle;
    // Array order decides where each part flies when the tank dies: +x, +z, -x, -z.
    tank->parts = {{PartType::card, canon},
                   {PartType::card, headModels},
                   {PartType::card, bottom},
                   {PartType::card, wheels}};

    Node* fx = s.CreateNode("DamageFx", &root);
    fx->SetLocalPosition(down);
    for (int i = 0; i < kDamageEffects; ++i) AddDamageEffect(*fx, i);
    tank->_parentFXDamage = fx;
    AddTrail(*wheels, 0.55f);
    AddTrail(*wheels, -0.55f);

    // The sensor is a sphere query round this node (battle/TargetSelect.h), not a
    // trigger body: it costs nothing between its looks, however crowded the field.
    Node* sensor = s.CreateNode("Sensor", &root);
    sensor->AddComponent<TargetSelect>()->radius = base.sensorRadius;

    Node* steer = s.CreateNode("aiSteer", &root);
    roam->aiSteer = steer;
    roam->wayPointsParent = route;

    AddLabel(root, *tank);
}

const Template& EnemyTankTemplate() {
    static const Template t{"EnemyTank", [](Node& root) { BuildEnemyTank(root, nullptr); }};
    return t;
}

const Template& EnemyShotTemplate() {
    // Cloned at size 5 by the effects catalogue: lengths here are a fifth of the
    // world's (a 0.35 m hit sphere, a 0.4 m glowing shell).
    static const Template t{"BulletEnemy", [](Node& root) {
                                Scene& s = root.scene();
                                root.tag = std::string(Tags::Bullet);
                                auto* rb = root.AddComponent<Rigidbody>();
                                rb->SetIsKinematic(true);  // the firing tank's tween moves it
                                rb->SetUseGravity(false);
                                auto* sphere = root.AddComponent<SphereCollider>();
                                sphere->SetRadius(0.12f);
                                sphere->SetIsTrigger(true);
                                root.AddComponent<EnemyBullet>();
                                // A bright red-orange tracer (the player's are gold): a glowing
                                // shell, a hot core trail and a wider one, a few metres long (trail
                                // widths are metres).
                                Node* look = s.CreateNode("Shell", &root);
                                look->SetLocalScale(vec3(0.1f));
                                auto* r = look->AddComponent<MeshRenderer>();
                                r->mesh = Mesh::Primitive(PrimitiveShape::Sphere, 10);
                                r->material()->color = {1.f, 0.55f, 0.35f, 1.f};
                                r->material()->emissive = 1.f;
                                auto* trail = look->AddComponent<TrailRenderer>();
                                trail->time = 0.3f;
                                trail->startWidth = 0.6f;
                                trail->colorGradient = Gradient::Between({1.f, 0.4f, 0.2f, 1.f},
                                                                         {1.f, 0.2f, 0.1f, 0.f});
                                trail->blend = BlendMode::Additive;
                                Node* core = s.CreateNode("Core", look);
                                auto* hot = core->AddComponent<TrailRenderer>();
                                hot->time = 0.14f;
                                hot->startWidth = 0.25f;
                                hot->colorGradient = Gradient::Between({1.f, 0.95f, 0.85f, 1.f},
                                                                       {1.f, 0.6f, 0.4f, 0.f});
                                hot->blend = BlendMode::Additive;
                            }};
    return t;
}

void RegisterEnemyShot(VfxManager& vfx) {
    // Ahead of the catalogue's muzzle flash of the same name: the shot carries its own.
    vfx.prefabs.insert(vfx.prefabs.begin(), {"BulletEnemy", EnemyShotTemplate()});
}

void InstallEnemyTanks() {
    SetEnemyFactory(
        [](Node& enemy, Node& wayPoints, const EnemySpawn&) { BuildEnemyTank(enemy, &wayPoints); });
}

Node* AddEnemy(Node& enemies, vec3 position, float yaw, const std::vector<vec3>& route) {
    Scene& s = enemies.scene();
    Node* e = s.Instantiate(EnemyTankTemplate(), position, Euler(0, yaw, 0), &enemies);
    if (route.empty()) return e;  // no way points: stands and fights
    Node* root = s.CreateNode("WayPoints", e);
    root->SetPosition(route[0]);
    for (size_t i = 1; i < route.size(); ++i) {
        Node* wp = s.CreateNode("WayPoint" + std::to_string(i), root);
        wp->SetPosition(route[i]);
    }
    if (auto* roam = e->GetComponent<RoamBehaviour>()) roam->wayPointsParent = root;
    return e;
}

}  // namespace content
