/*
 * Looks up effects, sprites, colours and rank pictures in lists, and clones effect templates into
 * the scene. Apart from SpwanDecor, cloning goes through PlayVfxCustomParent: the variants taking
 * a name resolve it first, and the coloured ones tint the finished clone. A failed lookup travels
 * on as an empty template and comes out as a null node, so a caller that uses the returned node
 * must test it.
 */
#include "flow/VfxManager.h"

#include "flow/Game.h"
#include "platform/core/Log.h"
#include "platform/render/ParticleSystem.h"

namespace Quavel {

using namespace platform;

Template VfxManager::GetPrefab(const std::string& name) const {
    for (const auto& d : prefabs)
        if (d.name == name) return d.prefab;
    Log::Warn("Vfx", "no effect named '{}'", name);
    return {};
}

ui::SpritePtr VfxManager::GetSprite(const std::string& name) const {
    for (const auto& d : sprites)
        if (d.name == name) return d.sprite;
    Log::Warn("Vfx", "no sprite named '{}'", name);
    return nullptr;
}

vec4 VfxManager::GetColor(const std::string& name) const {
    for (const auto& d : colors)
        if (d.name == name) return d.color;
    Log::Warn("Vfx", "no colour named '{}'", name);
    // White is the fallback, so a missing colour still gives a usable opaque value.
    return vec4(1.f);
}

ui::SpritePtr VfxManager::GetSpriteRank(int rank) const {
    if (ranks.empty()) {
        Log::Error("Vfx", "no rank pictures");
        return nullptr;
    }
    // The size is cast to int to keep the comparison signed; unsigned, a rank of -1 would count as
    // huge and pick the last picture. With ten ranks, 9 and 12 both give the last entry, and -1
    // the first.
    const RankDictionary& r = rank >= int(ranks.size()) - 1 ? ranks.back()
                              : rank < 0                    ? ranks.front()
                                                            : ranks[size_t(rank)];
    // The loaded picture is kept in the mutable entry, so later calls reuse it. A null result is
    // not remembered, and the next call tries again.
    if (!r.sprite && !r.spritePath.empty()) r.sprite = ui::Sprite::Load(r.spritePath);
    return r.sprite;
}

Template VfxManager::GetPrefabRank(int rank) const {
    // Unlike GetSpriteRank, a rank outside the list is not clamped: it gives an empty template,
    // which plays nothing.
    if (rank < 0 || rank >= int(ranks.size())) {
        Log::Warn("Vfx", "no rank {}", rank);
        return {};
    }
    return ranks[size_t(rank)].animRank;
}

Node* VfxManager::BinNode() const {
    // Without a game the parent is null, and the clone is then left where Instantiate put it.
    return GAME ? GAME->bin.get() : nullptr;
}

void VfxManager::PlayVfx(const Template& prefab, vec3 position, quat rotation, float size) {
    PlayVfxCustomParent(prefab, position, rotation, BinNode(), size);
}

Node* VfxManager::PlayVfxCustomParent(const Template& prefab, vec3 position, quat rotation,
                                      Node* parent, float size) {
    if (!prefab) return nullptr;
    Node* clone = scene().Instantiate(prefab, position, rotation, nullptr);
    // Cloned without a parent first, so position and rotation are read as world values; attaching
    // then keeps them.
    if (parent) clone->SetParent(parent, true);
    // Set after attaching, because keeping the world placement may rewrite the local scale. The
    // size is relative to the parent: size 2 under a parent scaled 0.5 shows at 1.
    clone->SetLocalScale(vec3(size));
    return clone;
}

void VfxManager::GetNPlayVfx(const std::string& name, vec3 position, quat rotation, float size) {
    PlayVfx(GetPrefab(name), position, rotation, size);
}

Node* VfxManager::GetNPlayVfxCustomParent(const std::string& name, vec3 position, quat rotation,
                                          Node* parent, float size) {
    return PlayVfxCustomParent(GetPrefab(name), position, rotation, parent, size);
}

namespace {
void TintStart(Node* root, vec4 color) {
    // An empty template gives no clone, so a null root is an expected case here.
    if (!root) return;
    for (ParticleSystem* ps : root->GetComponentsInChildren<ParticleSystem>(true))
        ps->main.startColor = vec4(vec3(color), ps->main.startColor.a);
}
}  // namespace

void VfxManager::PlayVfxWithColor(const Template& prefab, vec3 position, quat rotation, float size,
                                  vec4 color, Node* parent) {
    PlayVfxWithColorGM(prefab, position, rotation, size, color, parent);
}

Node* VfxManager::PlayVfxWithColorGM(const Template& prefab, vec3 position, quat rotation,
                                     float size, vec4 color, Node* parent) {
    Node* clone = PlayVfxCustomParent(prefab, position, rotation, parent, size);
    TintStart(clone, color);
    return clone;
}

void VfxManager::GetNPlayVfxCustomParentWithColor(const std::string& name, vec3 position,
                                                  quat rotation, Node* parent, vec4 color,
                                                  float size) {
    PlayVfxWithColor(GetPrefab(name), position, rotation, size, color, parent);
}

void VfxManager::SetColorAll(Node* prefabVFX, vec4 color) {
    if (!prefabVFX) return;
    for (ParticleSystem* ps : prefabVFX->GetComponentsInChildren<ParticleSystem>(true)) {
        vec4& start = ps->main.startColor;
        // Only an exact 1, 1, 1 counts as white and is kept. A start of (0.5, 0.5, 0.5, 0.3)
        // recoloured with (1, 0, 0, 1) becomes (1, 0, 0, 0.3).
        if (!(start.r == 1.f && start.g == 1.f && start.b == 1.f))
            start = vec4(vec3(color), start.a);
        const Gradient& old = ps->colorOverLifetime.color;
        // Works on a copy of the keys, so their times carry over while the colours are replaced.
        std::vector<GradientColorKey> keys = old.colorKeys();
        for (auto& k : keys) k.color = color;
        ps->colorOverLifetime.color.SetKeys(std::move(keys), old.alphaKeys());
    }
}

void VfxManager::SetColorMain(ParticleSystem* prefabVFX, vec4 color) {
    if (!prefabVFX) return;
    prefabVFX->main.startColor = vec4(vec3(color), prefabVFX->main.startColor.a);
}

void VfxManager::SpwanDecor(const Template& decor, vec3 position, quat rotation, float) {
    Node* mapNode = GAME ? GAME->mapNode() : nullptr;
    if (!decor || !mapNode) return;
    Node* clone = scene().Instantiate(decor, position, rotation, nullptr);
    clone->SetParent(mapNode, true);
    // Replaces the place that the passed position gave; the world rotation kept by SetParent
    // stays.
    clone->SetLocalPosition({0.f, 0.f, 50.f});
}

}  // namespace Quavel
