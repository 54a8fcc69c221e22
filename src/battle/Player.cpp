#include "battle/Player.h"

#include "battle/BattleFx.h"
#include "battle/BattleSounds.h"
#include "battle/Bullet.h"
#include "battle/Map.h"
#include "flow/Cam.h"
#include "flow/Game.h"
#include "flow/MenuGame.h"
#include "forge/ForgeMenu.h"
#include "forge/Tank.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Time.h"
#include "platform/tween/Tween.h"
#include "services/SoundManager.h"

#include <cmath>

namespace Quavel {

using namespace platform;

namespace {
// The hull is steered on the ground plane: the camera looks down at the tank, so its
// axes are flattened first (a full stick then drives at full speed in every direction).
vec3 Flat(vec3 v, vec3 fallback) {
    v.y = 0;
    float l = glm::length(v);
    return l > 1e-5f && std::isfinite(l) ? v / l : fallback;
}
}  // namespace

void Player::Awake() {
    QVBehaviour::Awake();
    set_player(this);
    if (GAME)
        GAME->onStateChange.Subscribe(*this, [this](Game::States s) { OnStateChange(int(s)); });
}

void Player::Start() {
    _rbCharacter = GetComponent<Rigidbody>();
    forceBullet = 50;
}

void Player::Update() {
    if (GAME && GAME->state() == Game::States::Playing && _topTank)
        _topTank->SetEulerAngles(absoluteAngle);
}

void Player::TakeTank(Tank& tank) {
    // Assembled first: the canon and the muzzle keep their place on the tank as the
    // whole tank then moves onto the player.
    tank.BuildTank();
    _Carry(tank);
}

void Player::_Carry(Tank& tank) {
    tank.node().SetParent(&node(), true);
    tank.node().SetLocalEulerAngles(vec3(0));
    tank.node().SetLocalPosition(vec3(0));
    _botTank = tank.bottom;
    _topTank = tank.head;
    currentTank = &tank;
    ApplyStats();
}

void Player::ApplyStats() {
    if (!currentTank) {
        Log::Error("Player", "ApplyStats without a current tank");
        return;
    }
    const StatsBrut& s = currentTank->stats;
    moveSpeed = s.moveSpeed;
    topTankrotationSpeed = s.topTankrotationSpeed;
    maxHealth = s.hp;
    reloadTimer = s.reloadTimer;
    damageBullet = s.damageBullet;
    bulletSpawn = currentTank->spawnBullet;
}

void Player::SetHealthBar() {
    // The bar eases to currentHealth / maxHealth over 0.5 s.
    if (GAME && GAME->menuGame) GAME->menuGame->UpdateHPBar(maxHealth, currentHealth);
}

void Player::SetUpTank() {
    // The game flow assembles the forge's tank (BuildTank) just before; the player
    // carries it from here.
    if (GAME && GAME->menuForge && GAME->menuForge->currentTank &&
        currentTank.get() != GAME->menuForge->currentTank.get())
        _Carry(*GAME->menuForge->currentTank);
    // Idle rumble: a tiny endless shake of the turret and the hull, ended with them.
    for (Node* n : {_topTank.get(), _botTank.get()}) {
        if (!n) continue;
        Tween::ShakePosition(n, 10.f, 0.005f, 10, 90.f, false, false)
            .Ease(Ease::Linear)
            .Loops(-1, LoopType::Restart);
    }
    currentHealth = maxHealth;
    SetHealthBar();
    Map* map = Map::Current();
    if (!map || map->spawnPoints.empty()) {
        Log::Error("Player", "the map has no spawn point; the tank stays where it is");
        absoluteAngle = node().eulerAngles();
        return;
    }
    int i = Random::Range(0, int(map->spawnPoints.size()));
    Node* spawn = map->spawnPoints[size_t(i)].get();
    if (!spawn) return;
    node().SetPositionAndRotation(spawn->position(), spawn->rotation());
    if (_rbCharacter) {
        _rbCharacter->SetPosition(spawn->position());
        _rbCharacter->SetRotation(spawn->rotation());
        _rbCharacter->SetVelocity(vec3(0));
        _rbCharacter->SetAngularVelocity(vec3(0));
    }
    absoluteAngle = spawn->eulerAngles();
}

void Player::GiveUpSetActive() {
    for (Node* part : {_topTank.get(), _botTank.get()}) {
        if (!part) continue;
        for (auto& child : part->children()) child->SetActive(true);
    }
}

float Player::CleanAxis(float v) {
    if (std::isnan(v)) return 0.f;
    return Clamp(v, -1.f, 1.f);
}

void Player::InputJoystickMove(vec2 move) {
    _inputDirection = vec2(CleanAxis(move.x), CleanAxis(move.y));
    vec3 right = kRight, forward = kForward;
    if (CAM) {
        right = Flat(CAM->GetCamRight(), kRight);
        forward = Flat(CAM->GetCamForward(), kForward);
    }
    vec3 d = right * _inputDirection.x + forward * _inputDirection.y;
    float len = glm::length(d);
    if (len > 1.f) d /= len;
    UpdatePosition(d);
    UpdateRotation(d);
}

void Player::UpdatePosition(vec3 d) {
    if (!_rbCharacter) return;
    const float step = Time::fixedDeltaTime();
    vec3 v = _rbCharacter->velocity();
    _rbCharacter->SetVelocity(vec3(d.x * moveSpeed * step, v.y, d.z * moveSpeed * step));
}

void Player::UpdateRotation(vec3 d) {
    if (!_rbCharacter) return;
    d.y = 0;
    if (glm::dot(d, d) < 1e-10f) return;  // no heading to turn to
    _rbCharacter->SetMaxAngularVelocity(Rigidbody::kUnlimited);
    // The heading is set, like the velocity: the spin that ground friction puts on a
    // turning hull would otherwise fight the turn.
    _rbCharacter->SetAngularVelocity(vec3(0));
    quat target = LookRotation(d);
    quat next =
        RotateTowards(_rbCharacter->rotation(), target, rotationSpeed * Time::fixedDeltaTime());
    _rbCharacter->MoveRotation(next);
}

void Player::InputJoystickRotate(float moveX) {
    moveX = CleanAxis(moveX);
    t += Time::fixedDeltaTime() * 0.5f;
    float s = topTankrotationSpeed * std::min(t, 1.f);
    if (moveX > 0)
        absoluteAngle.y += s;
    else if (moveX < 0)
        absoluteAngle.y -= s;
}

void Player::Shoot() {
    BattleSounds::Play({"BigShot", 0.9f, 0.7f, 1.2f}, {"Jump1", 1.f, 0.5f, 0.75f});
    if (!bullet || !bulletSpawn) {
        Log::Warn("Player", "Shoot without a shot template or a muzzle");
        return;
    }
    Node* shot = scene().Instantiate(bullet, bulletSpawn->position(), quat(1, 0, 0, 0), nullptr);
    if (auto* rb = shot->GetComponent<Rigidbody>())
        rb->AddForce(bulletSpawn->forward() * forceBullet, ForceMode::Impulse);
    shot->SetEulerAngles(bulletSpawn->eulerAngles());
    if (auto* b = shot->GetComponent<Bullet>()) b->damage = damageBullet;
    ShootEffect();
}

void Player::ShootEffect() {
    if (Node* top = _topTank.get()) {
        top->SetLocalScale(vec3(1));
        Tween::PunchScale(top, vec3(0.25f), 0.25f, 10, 1.f).OnComplete([top = Ref<Node>(top)] {
            if (top) top->SetLocalScale(vec3(1));
        });
    }
    if (bulletSpawn) BattleFx::MuzzleFlash(*bulletSpawn);
    BattleFx::CamShakeStrong();
}

void Player::TakeDamage(float damage, const std::string&) {
    BattleSounds::Play({"ImpactMetal", 0.75f, 0.5f, 0.75f}, {"FailCast", 1.f, 0.5f, 0.75f});
    currentHealth -= damage;
    SetHealthBar();
    DamageFX();
    if (Node* tank = currentTank ? &currentTank->node() : _topTank.get()) BattleFx::HitFlash(*tank);
    BattleFx::DamageNumber(node().position() + vec3(0, 2.6f, 0), damage, true);
    if (GAME && GAME->menuGame) GAME->menuGame->BlinkRed();
    if (currentHealth <= 0 && GAME) GAME->Lose();
}

void Player::DamageFX() {
    if (!damageFX || maxHealth == 0) return;
    // In single precision, as the health bar's own ratio: 2 of 40 is 0.5 exactly and
    // rounds to 0.
    const float ratio10 = currentHealth / maxHealth * 10.f;
    int r = RoundToEven(double(ratio10));
    if (r < 0 || r > 9) return;
    for (int i = 0; i <= 9 - r && i < damageFX->childCount(); ++i)
        damageFX->GetChild(i)->SetActive(true);
}

void Player::StopFX() {
    if (!damageFX) return;
    for (auto& child : damageFX->children()) child->SetActive(false);
}

std::string Player::SoundKey() const {
    return BattleSounds::KeyOf(*this);
}

void Player::OnStateChange(int state) {
    // The body is simulated only from a battle to its result screen; at home it is
    // parked (the arena is not there to stand on).
    const Game::States s = Game::States(state);
    if (_rbCharacter || (_rbCharacter = GetComponent<Rigidbody>()))
        _rbCharacter->SetIsKinematic(s != Game::States::Playing && s != Game::States::Win &&
                                     s != Game::States::Lose);
    if (BattleSounds::LoopsOff()) return;
    auto* sm = BattleSounds::Manager();
    if (!sm) return;
    if (Game::States(state) == Game::States::Playing)
        _PlayEngineLoop();
    else
        sm->PauseEffect("MoteurTank" + SoundKey());
}

void Player::_PlayEngineLoop() {
    if (auto* sm = BattleSounds::Manager())
        sm->PlayEffect("MoteurTank",
                       {.volume = 0.1f, .pitch = 0.5f, .loop = true, .key = SoundKey()});
}

void Player::ResumeEngineSound() {
    if (BattleSounds::LoopsOff()) return;
    // Played as the battle start plays it: a loop paused by the sound button starts
    // again, and one never started (sound was off when the battle began) starts now.
    _PlayEngineLoop();
}

}  // namespace Quavel
