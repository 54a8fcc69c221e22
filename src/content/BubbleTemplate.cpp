#include "content/BubbleTemplate.h"

#include "merge/BaseBubble.h"
#include "merge/BubbleOfferLabel.h"
#include "merge/SO_MergeDatas.h"
#include "merge/TierLabel.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Widgets.h"

namespace content {

using namespace platform;
using namespace platform::ui;
using namespace Quavel;

namespace {

constexpr float kShellHeight = 0.48f;    // shell centre above the slot, metres
constexpr float kShellDiameter = 1.02f;  // a cell is about 1.1 m
constexpr float kTimerHeight = 1.22f;    // countdown centre above the slot
constexpr float kTimerUnits = 200.f;     // canvas units across the countdown
constexpr float kTimerMetres = 0.62f;

// The diameter becomes the node's scale. Alpha blending is set for every sphere made here, since
// without it the alpha in the given colour would not show the part inside.
MeshRenderer* Sphere(Node* parent, const char* name, vec3 pos, float diameter, vec4 color) {
    Node* n = parent->scene().CreateNode(name, parent);
    n->SetLocalPosition(pos);
    n->SetLocalScale(vec3(diameter));
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Primitive(PrimitiveShape::Sphere, 24);
    r->material()->color = color;
    r->material()->blend = BlendMode::Alpha;
    return r;
}

void BuildShell(Node& root, BaseBubble& bubble) {
    Node* shell = root.scene().CreateNode("Shell", &root);
    shell->SetLocalPosition({0, kShellHeight, 0});
    // Clear enough that the part inside shows its own colours: it is the prize.
    Sphere(shell, "Glass", vec3(0.f), kShellDiameter, {0.70f, 0.90f, 1.f, 0.22f});
    MeshRenderer* shine = Sphere(shell, "Shine", {-0.2f, 0.24f, 0.3f}, 0.16f, {1, 1, 1, 0.85f});
    shine->material()->unlit = true;
    bubble.visualBubble = shell;
}

void BuildTimer(Node& root, BaseBubble& bubble) {
    Node* canvas = root.scene().CreateNode("Timer", &root);
    canvas->layer = kUILayer;
    canvas->SetLocalPosition({0, kTimerHeight, 0});
    // Converts canvas units to metres: 0.62 / 200 = 0.0031 m per unit. Sizes and insets below are
    // in units, so the countdown can be resized through kTimerMetres alone.
    canvas->SetLocalScale(vec3(kTimerMetres / kTimerUnits));
    canvas->AddComponent<RectTransform>()->sizeDelta = {kTimerUnits, kTimerUnits};
    canvas->AddComponent<Canvas>()->renderMode = RenderMode::World;
    // Nothing here takes the pointer: a tap goes through to the bubble.
    auto plain = [](Image* i) {
        i->raycastTarget = false;
        return i;
    };
    bubble.iBackground = plain(CreateImage(canvas, "iBackground", RectDef::Stretch(),
                                           Sprite::Circle(), {0.10f, 0.13f, 0.22f, 0.88f}));
    // Both rings are radial fills starting from the top, and both begin full.
    auto ring = [&](const char* name, float inset, float thickness, vec4 color) {
        Image* i = plain(
            CreateImage(canvas, name, RectDef::Stretch(inset), Sprite::Ring(thickness), color));
        i->type = ImageType::Filled;
        i->fillMethod = FillMethod::Radial360;
        i->fillOrigin = FillOrigin::RadialTop;
        i->fillAmount = 1.f;
        return i;
    };
    // The insets nest the parts on the 200-unit canvas: this ring is 192 across, the inner one
    // 140, and the text box 128. Keep that order of sizes, or the digits run into the rings.
    bubble.iFilled = ring("iFilled", 4.f, 0.16f, {1.f, 0.72f, 0.2f, 1.f});
    bubble.iFilled2 = ring("iFilled2", 30.f, 0.08f, {1.f, 1.f, 1.f, 0.55f});
    Text* t = CreateText(canvas, "tTimer", RectDef::Stretch(36.f), "60", 84.f);
    t->fontStyle = FontStyle::Bold;
    t->outlineWidth = 3.f;
    t->outlineColor = {0, 0, 0, 0.5f};
    t->bestFit = true;
    bubble.tTimer = t;
    bubble.uiTimerParent = canvas;
}

void BuildPopEffect(Node& root, BaseBubble& bubble) {
    Node* vfx = root.scene().CreateNode("PopVfx", &root);
    vfx->SetLocalPosition({0, kShellHeight, 0});
    auto* ps = vfx->AddComponent<ParticleSystem>();
    ps->main.duration = 0.5f;
    ps->main.loop = false;
    ps->main.startLifetime = {0.35f, 0.7f};
    ps->main.startSpeed = {2.f, 4.f};
    ps->main.startSize = {0.1f, 0.24f};
    ps->main.startColor = {0.75f, 0.92f, 1.f, 0.95f};
    ps->main.gravityModifier = 0.6f;
    ps->main.drag = 1.5f;
    // No steady stream: all 28 droplets come from the single burst at time 0.
    ps->emission.rateOverTime = 0.f;
    ps->emission.bursts = {{0.f, 28}};
    ps->shape.shape = ParticleShape::Sphere;
    // Droplets start just inside the glass, whose radius is 0.51, so the shell seems to break up
    // into them.
    ps->shape.radius = 0.45f;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.start = 1.f;
    ps->sizeOverLifetime.end = 0.2f;
    ps->colorOverLifetime.enabled = true;
    // White at both ends, so only the alpha changes and the droplets fade without shifting colour.
    // The longest-lived last 0.7 s, beyond the 0.5 s duration; switching the node off earlier cuts
    // them short.
    ps->colorOverLifetime.color = Gradient::Between({1, 1, 1, 1}, {1, 1, 1, 0});
    // Kept off so that the burst does not play when the bubble is created.
    vfx->SetActive(false);
    bubble._vfxTransform = vfx;
}

}  // namespace

Template BubbleTemplate() {
    return Template{"Bubble", [](Node& root) {
                        Node* visual = root.scene().CreateNode("Visual", &root);
                        auto* shadow = root.AddComponent<BlobShadow>();
                        shadow->radius = 0.55f;
                        shadow->opacity = 0.35f;
                        shadow->fadeHeight = 3.f;
                        auto* bubble = root.AddComponent<BaseBubble>();
                        bubble->_visualTransform = visual;
                        bubble->_timeToLive = 60.f;
                        // A bubble is a timed offer: it does not outlive the run, or a
                        // restart would open it for free. The grid record keeps the
                        // cell as taken by an unsaved item, which loads as empty.
                        bubble->_canBeSaved = false;
                        BuildShell(root, *bubble);
                        BuildTimer(root, *bubble);
                        BuildPopEffect(root, *bubble);
                        // The wrapped part's tier, as every part shows it.
                        root.AddComponent<TierLabel>();
                        // And what it offers, over the countdown.
                        root.AddComponent<BubbleOfferLabel>();
                    }};
}

void RegisterBubbleTemplate() {
    SO_MergeDatas::RegisterItemTemplate("Bubble", BubbleTemplate());
}

}  // namespace content
