// Fixture for the battle's rules: a scene with the game's state machine (no menus),
// the player tank rigged as the game rigs it, a floor, and stand-ins for the effects
// catalogue and the enemy tanks. Frames are exactly one physics step (0.02 s), so
// counts of steps are exact.
#pragma once

#include "battle/ITakeDamage.h"
#include "battle/Player.h"
#include "content/BattleRig.h"
#include "flow/Game.h"
#include "flow/VfxManager.h"
#include "foundation/GameLayers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Time.h"
#include "services/ABTestingManager.h"
#include "services/ServicesTestEnv.h"
#include "services/SoundManager.h"

#include <string>
#include <utility>
#include <vector>

namespace tftest {

// A damageable that records its hits (an enemy tank's stand-in).
class DamageLog : public platform::Component, public Quavel::ITakeDamage {
public:
    std::vector<std::pair<float, std::string>> hits;
    int ejections = 0;
    void TakeDamage(float damage, const std::string& from) override {
        hits.emplace_back(damage, from);
    }
    void Ejection(platform::vec3, float) override { ++ejections; }
};

class BattleTest : public ServicesTest {
protected:
    using Game = Quavel::Game;
    // The player's A/B sample ("" : none), set before anything asks.
    virtual std::string Sample() const { return ""; }
    void SetUp() override {
        ServicesTest::SetUp();
        Launch();
        // "" stores "in no sample" before the first question, so the configured samples
        // are not drawn from.
        if (hub->abTestingManager)
            hub->abTestingManager->SetSample(Sample().empty() ? "" : "1-" + Sample());
        platform::Node* g = scene->CreateNode("Game");
        game = g->AddComponent<Game>();
        game->bin = scene->CreateNode("Bin", g);
        auto* vfx = scene->CreateNode("Vfx")->AddComponent<Quavel::VfxManager>();
        vfx->prefabs.push_back({"ExplosionImpact", content::ExplosionAreaTemplate()});
        game->vfxManager = vfx;
        playerNode = scene->CreateNode("Player");
        player = playerNode->AddComponent<Quavel::Player>();
        content::RigPlayer(*player);
        head = scene->CreateNode("head", playerNode);
        head->SetLocalPosition({0, 0.85f, 0});
        muzzle = scene->CreateNode("spawnBullet", head);
        muzzle->SetLocalPosition({0, 0.05f, 1.45f});
        player->_topTank = head;
        player->bulletSpawn = muzzle;
        Floor();
        Step(1);  // Game enters Home; first frames of everyone
        // Sound effects on, as for a player in one of the sound samples, so what the
        // battle asks for can be counted.
        if (hub->qvConfig) hub->qvConfig->SoundEffect = true;
    }
    void Step(int n) {
        for (int i = 0; i < n; ++i) scene->Frame(platform::Time::kFixedDeltaTime);
    }
    void Seconds(float s) { Step(int(s / platform::Time::kFixedDeltaTime + 0.5f)); }
    void Play() { game->set_state(Game::States::Playing); }
    platform::Node* Floor() {
        platform::Node* f = scene->CreateNode("Ground");
        f->tag = "Ground";
        f->layer = ::Quavel::GameLayers::kGround;
        f->SetPosition({0, -0.5f, 0});
        f->AddComponent<platform::BoxCollider>()->SetSize({2000, 1, 2000});
        return f;
    }
    // A solid box: an obstacle, or (with a DamageLog) an enemy tank's stand-in.
    platform::Node* Box(const std::string& name, platform::vec3 pos, const char* tag = nullptr,
                        bool body = false) {
        platform::Node* n = scene->CreateNode(name);
        if (tag) n->tag = tag;
        n->SetPosition(pos);
        if (body) {
            auto* rb = n->AddComponent<platform::Rigidbody>();
            rb->SetIsKinematic(true);
        }
        n->AddComponent<platform::BoxCollider>()->SetSize({1.5f, 1.5f, 1.5f});
        return n;
    }

    // How many times a sound (name + key) was accepted; 0 when never.
    int Plays(const std::string& name) const {
        auto* e = hub->soundManager->GetEffectElement(name);
        return e ? e->plays : 0;
    }
    bool Sounding(const std::string& name) const {
        auto* e = hub->soundManager->GetEffectElement(name);
        return e && e->audioSource && e->audioSource->isPlaying();
    }

    Game* game = nullptr;
    platform::Node* playerNode = nullptr;
    Quavel::Player* player = nullptr;
    platform::Node* head = nullptr;
    platform::Node* muzzle = nullptr;
};

}  // namespace tftest
