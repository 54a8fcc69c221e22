#include "content/HomeHud.h"

#include "flow/SaveWarning.h"

#include "content/HudStyle.h"
#include "flow/LevelBadge.h"
#include "flow/SettingsButton.h"
#include "flow/StayBetween.h"
#include "forge/ForgeMenu.h"
#include "forge/TankStatsReadout.h"
#include "merge/MergeGridCursor.h"
#include "platform/ui/Widgets.h"
#include "services/I18nManager.h"

#include <string>

namespace content {

using namespace platform;
using namespace platform::ui;
using namespace Quavel;
using namespace content::hud;
using namespace Quavel::GameUtils;

namespace {

// The smallest text size of the header, canvas units: 14.7 px on a 540 px wide phone.
constexpr float kMinReadableSize = 34.f;
// The hint's own floor: 14.3 px at 540 px.
constexpr float kMinHintSize = 33.f;

Text* Title(Node* parent, const char* name, const RectDef& rect, const std::string& s, float size,
            vec4 color) {
    Text* t = Passive(CreateText(parent, name, rect, s, size, color));
    t->fontStyle = FontStyle::Bold;
    t->outlineWidth = 9.f;
    t->outlineColor = kBrown;
    t->wrap = false;
    t->bestFit = true;
    return t;
}

void BuildLevelBadge(Node* canvas) {
    // The glow of a level-up celebration, behind the badge (hidden until then).
    // Centred on the badge (whose rectangle hangs from its top edge, 120 units tall), so
    // it spins about the badge's middle.
    RectDef glowAt = RectDef::At({0.5f, 1.f}, {620, 620}, {0, -505});
    glowAt.pivot = {0.5f, 0.5f};
    Image* glow = Passive(
        CreateImage(canvas, "LevelGlow", glowAt, Sprite::Load("Glow"), {1.f, 0.88f, 0.4f, 0.95f}));
    // A gold rim round a dark pill.
    Image* rim = Pill(canvas, "LevelBadge", RectDef::At({0.5f, 1.f}, {400, 120}, {0, -445}), kGold);
    Image* pill = Pill(&rim->node(), "Inner", RectDef::At({0.5f, 0.5f}, {386, 106}), kBadge);
    pill->shadow = false;
    // The words keep clear of the rank emblem on the pill's left end.
    RectDef words = RectDef::Stretch(10.f);
    words.size.x -= 70.f;
    words.position.x += 35.f;
    Text* t = Title(&pill->node(), "Text", words, "", 64.f, vec4(1.f));
    t->outlineWidth = 0.f;
    auto* level = rim->node().AddComponent<LevelBadge>();
    level->text = t;
    level->glow = &glow->node();
    auto* i18n = rim->node().AddComponent<I18nElement>();
    i18n->_key = "home_level";
    Ref<LevelBadge> badge = level;
    i18n->setText = [badge](const std::string& word) {
        if (badge) badge->SetWord(word);
    };
}

void BuildSettingsButton(Node* canvas) {
    Button* b = CreateButton(canvas, "bSettings", RectDef::At({1.f, 1.f}, {150, 150}, {-105, -115}),
                             "", Theme::Default().secondary);
    if (auto* img = b->GetComponent<Image>()) {
        img->sprite = Sprite::Circle();
        img->type = ImageType::Simple;
        img->shadowRadius = 75.f;
    }
    // Three rounded white bars: the usual "menu" mark.
    for (int i = 0; i < 3; ++i) {
        Image* bar = Passive(CreateImage(&b->node(), "Bar" + std::to_string(i),
                                         RectDef::At({0.5f, 0.5f}, {74, 14}, {0, 24.f - 24.f * i}),
                                         Sprite::RoundedRect(32), vec4(1.f)));
        bar->type = ImageType::Sliced;
        bar->pixelsPerUnitMultiplier = 7.f / 32.f;
    }
    b->node().AddComponent<SettingsButton>();
}

// Keeps `widget` in the gap between the forge's front slots and the grid's back row,
// `offset` canvas units above its middle.
void KeepInGap(Node& widget, float offset) {
    Scene& scene = widget.scene();
    Node* backRow = nullptr;
    for (int row = 15; row >= 0 && !backRow; --row)
        backRow = scene.Find("Slot 0," + std::to_string(row));
    if (Node* frontSlot = scene.Find("ForgeSlot body"); frontSlot && backRow) {
        auto* keep = widget.AddComponent<StayBetween>();
        keep->above = frontSlot;
        keep->below = backRow;
        keep->offset = offset;
    }
}

// The gap between the forge and the grid holds the hint, and under it the tank's stats.
constexpr float kHintHeight = 74.f, kStatsHeight = 112.f, kGapSpacing = 8.f;
// The pair sits a little below the gap's middle: the forge's plates reach further
// down than the grid's frame reaches up.
constexpr float kGapShift = -14.f;

void BuildHint(Node* canvas) {
    // Room for two lines: the longer languages (French, Spanish) wrap rather than
    // shrink, and no language goes under 34 canvas units (15 px on a 540 px phone).
    Image* pill = Pill(canvas, "Hint", RectDef::At({0.5f, 0.f}, {1080, kHintHeight}, {0, 1190}),
                       vec4(0, 0, 0, 0.22f));
    KeepInGap(pill->node(), kGapShift + (kStatsHeight + kGapSpacing) / 2.f);
    pill->shadow = false;
    RectDef inside = RectDef::Stretch();
    inside.size = {-100.f, -6.f};  // clear of the pill's round ends
    Text* t = Passive(CreateText(&pill->node(), "Text", inside, "home_hint", 36.f, vec4(1.f)));
    t->fontStyle = FontStyle::Bold;
    t->bestFit = true;
    t->wrap = true;
    t->lineSpacing = 0.9f;
    t->minSize = kMinHintSize;
    pill->node().Find("Text")->AddComponent<I18nElement>()->_key = "home_hint";
}

// Four chips under the hint: hp, damage, speed and reload of the display tank, each
// with the change a hovering part would bring.
void BuildTankStats(Node* canvas) {
    Node* strip = CreateUINode(canvas, "TankStats",
                               RectDef::At({0.5f, 0.f}, {1080, kStatsHeight}, {0, 1050}));
    KeepInGap(*strip, kGapShift - (kHintHeight + kGapSpacing) / 2.f);
    auto* readout = strip->AddComponent<TankStatsReadout>();
    readout->cursor = canvas->scene().FindObjectOfType<MergeGridCursor>(true);
    readout->forge = canvas->scene().FindObjectOfType<ForgeMenu>(true);
    const char* keys[TankStatsReadout::kStatCount] = {"stats_hp", "stats_damage", "stats_speed",
                                                      "stats_reload"};
    constexpr float kChipWidth = 258.f, kGap = 16.f;
    for (int i = 0; i < TankStatsReadout::kStatCount; ++i) {
        const float x = (float(i) - 1.5f) * (kChipWidth + kGap);
        Image* chip =
            Passive(CreatePanel(strip, std::string("Stat ") + (keys[i] + 6),
                                RectDef::At({0.5f, 0.5f}, {kChipWidth, kStatsHeight}, {x, 0}),
                                vec4(0.07f, 0.08f, 0.12f, 0.62f)));
        chip->shadow = false;
        chip->pixelsPerUnitMultiplier = 24.f / 32.f;
        Text* label = Passive(CreateText(
            &chip->node(), "Label", RectDef::At({0.f, 1.f}, {kChipWidth - 28, 44}, {16, -6}),
            keys[i], kMinReadableSize, vec4(0.80f, 0.84f, 0.92f, 1.f), TextAnchor::MiddleLeft));
        label->wrap = false;
        label->bestFit = true;
        label->minSize = kMinReadableSize - 4.f;
        label->node().AddComponent<I18nElement>()->_key = keys[i];
        Text* value =
            Passive(CreateText(&chip->node(), "Value", RectDef::At({0.f, 0.f}, {150, 60}, {16, 6}),
                               "", 48.f, vec4(1.f), TextAnchor::MiddleLeft));
        value->fontStyle = FontStyle::Bold;
        value->wrap = false;
        value->bestFit = true;
        value->minSize = kMinReadableSize;
        Text* delta =
            Passive(CreateText(&chip->node(), "Delta", RectDef::At({1.f, 0.f}, {110, 60}, {-12, 6}),
                               "", 40.f, vec4(1.f), TextAnchor::MiddleRight));
        delta->fontStyle = FontStyle::Bold;
        delta->wrap = false;
        delta->bestFit = true;
        delta->minSize = kMinReadableSize - 6.f;
        readout->values[size_t(i)] = value;
        readout->deltas[size_t(i)] = delta;
    }
}

}  // namespace

Node* BuildSaveWarning(Scene& scene) {
    // Over every screen (the menus' canvases sort lower), at the top over the home
    // screen's title, where it hides nothing the player needs; it takes no presses.
    // Built after the battle's overlay, whose top band it keeps under.
    Node* canvas = CreateCanvas(scene, "SaveWarning", 90);
    canvas->SetActive(false);
    auto* warning = canvas->AddComponent<SaveWarning>();
    Image* pill = Pill(canvas, "Banner", RectDef::At({0.5f, 1.f}, {1120, 150}, {0, -290}),
                       vec4(0.62f, 0.10f, 0.08f, 1.f));
    RectDef inside = RectDef::Stretch();
    inside.size = {-90.f, -16.f};
    Text* t = Passive(CreateText(&pill->node(), "Text", inside, "save_failed", 40.f, vec4(1.f)));
    t->fontStyle = FontStyle::Bold;
    t->bestFit = true;
    t->wrap = true;
    t->lineSpacing = 0.9f;
    t->minSize = kMinReadableSize;
    pill->node().Find("Text")->AddComponent<I18nElement>()->_key = "save_failed";
    warning->banner = &pill->node();
    // Over a battle: under its top band, clear of the health bar and the ranking.
    if (Node* band = scene.Find("MenuGame/TopBand"))
        warning->stayUnder = band->GetComponent<RectTransform>();
    pill->node().SetActive(false);
    canvas->SetActive(true);
    return canvas;
}

Node* BuildHomeHud(Scene& scene) {
    Node* canvas = CreateCanvas(scene, "HomeHud", 10);
    // Built asleep, so that every localised text knows its key when it wakes.
    canvas->SetActive(false);
    // The title over a dark copy of itself a little lower: letters that stand off the grass.
    Title(canvas, "TitleShadow", RectDef::At({0.5f, 1.f}, {1060, 190}, {0, -282}), "TANK FOUNDRY",
          150.f, kBrown);
    Title(canvas, "Title", RectDef::At({0.5f, 1.f}, {1060, 190}, {0, -270}), "TANK FOUNDRY", 150.f,
          kGold);
    BuildLevelBadge(canvas);
    BuildSettingsButton(canvas);
    BuildHint(canvas);
    BuildTankStats(canvas);
    canvas->SetActive(true);
    return canvas;
}

}  // namespace content
