#include "content/Menus.h"

#include "battle/RankingManager.h"
#include "content/HudStyle.h"
#include "content/RankingList.h"
#include "flow/MenuGame.h"
#include "flow/MenuHome.h"
#include "flow/MenuLose.h"
#include "flow/MenuWin.h"
#include "flow/RewardRow.h"
#include "platform/ui/Widgets.h"
#include "services/I18nManager.h"

#include <string>

namespace content {

using namespace platform;
using namespace platform::ui;
using namespace Quavel;
using namespace content::hud;
using Quavel::GameUtils::I18nElement;

namespace {

// Shared by the health bar's fill and the win screen's Next button, so a change recolours both.
const vec4 kGreen{0.30f, 0.74f, 0.29f, 1.f};
const vec4 kRed{0.90f, 0.26f, 0.22f, 1.f};

// A rectangle pinned to the parent's top centre whose pivot is its own centre, so it
// scales and turns about its middle: `centreFromTop` canvas units below the top edge.
RectDef TopCentred(vec2 size, float centreFromTop) {
    RectDef d = RectDef::At({0.5f, 1.f}, size, {0.f, -centreFromTop});
    // The offset runs from the parent's top edge to this pivot: a title 200 units tall centred at
    // 220 covers 120 to 320 below the edge.
    d.pivot = {0.5f, 0.5f};
    return d;
}

// A localised text: the key's text in the player's language, following changes.
Text* Label(Node* parent, const char* name, const RectDef& rect, const std::string& key, float size,
            vec4 color = vec4(1.f), bool bold = true) {
    Text* t = Passive(CreateText(parent, name, rect, key, size, color));
    if (bold) t->fontStyle = FontStyle::Bold;
    t->bestFit = true;
    t->wrap = false;
    t->node().AddComponent<I18nElement>()->_key = key;
    return t;
}

// Gold letters with a dark outline: the header's title look.
Text* Title(Node* parent, const char* name, const RectDef& rect, const std::string& key,
            float size) {
    Text* t = Label(parent, name, rect, key, size, kGold);
    t->outlineWidth = 9.f;
    t->outlineColor = kBrown;
    return t;
}

// A big pill button with a localised bold label.
Button* BigButton(Node* parent, const char* name, const RectDef& rect, const std::string& key,
                  vec4 color) {
    Button* b = CreateButton(parent, name, rect, "", color);
    if (auto* img = b->GetComponent<Image>()) RoundEnds(img, rect.size.y);
    // The button's own label gives way to the localised child below, so a caption change belongs
    // on "Text", not on "Label".
    if (Node* old = b->node().Find("Label")) old->SetActive(false);
    // The letters scale with the button: 190 units tall gives 0.42 × 190 = 79.8.
    Text* t = Label(&b->node(), "Text", RectDef::Stretch(24.f), key, rect.size.y * 0.42f);
    t->outlineWidth = 8.f;
    t->outlineColor = {0.f, 0.f, 0.f, 0.35f};
    return b;
}

// A round button with a mark drawn as text.
Button* RoundButton(Node* parent, const char* name, const RectDef& rect, const std::string& mark,
                    vec4 color) {
    Button* b = CreateButton(parent, name, rect, "", color);
    if (auto* img = b->GetComponent<Image>()) {
        img->sprite = Sprite::Circle();
        img->type = ImageType::Simple;
        // Half the width is the disc's radius only when the rectangle is square; both callers pass
        // 150 × 150, which gives 75.
        img->shadowRadius = rect.size.x / 2.f;
    }
    if (Node* old = b->node().Find("Label")) old->SetActive(false);
    // The mark is a symbol, so it gets no language key and is drawn exactly as passed.
    Text* t = Passive(CreateText(&b->node(), "Mark", RectDef::Stretch(10.f), mark,
                                 rect.size.y * 0.5f, vec4(1.f)));
    t->fontStyle = FontStyle::Bold;
    t->wrap = false;
    return b;
}

// A bar: a dark rounded track with a coloured fill (Filled, from the left).
Image* FillBar(Node* parent, const char* name, const RectDef& rect, vec4 fill, float amount) {
    // The margin around the fill is a fifth of the bar's height: the 70-unit health bar gets 14 on
    // each side, which leaves a fill 42 units tall.
    Image* track = Pill(parent, name, rect, {0.08f, 0.09f, 0.13f, 0.85f});
    Image* bar = Passive(CreateImage(&track->node(), "Fill", RectDef::Stretch(rect.size.y * 0.2f),
                                     Sprite::White(), fill));
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillOrigin = FillOrigin::Left;
    bar->fillAmount = amount;
    // Returns the fill and not the track, because its fillAmount (0 empty, 1 full) is what moves
    // the bar.
    return bar;
}

// Starts without a sprite; preserveAspect keeps a picture set later from being stretched to the
// rectangle.
Image* RankPicture(Node* parent, const char* name, const RectDef& rect) {
    Image* img = Passive(CreateImage(parent, name, rect, nullptr, vec4(1.f)));
    img->preserveAspect = true;
    return img;
}

// A dimmed full-screen backdrop that swallows presses, and the result pop-up on it.
Node* ResultPopUp(Node* canvas, vec4 rim) {
    CreateImage(canvas, "Backdrop", RectDef::Stretch(), nullptr, {0.04f, 0.05f, 0.1f, 0.62f});
    Image* frame =
        CreatePanel(canvas, "popUp", RectDef::At({0.5f, 0.5f}, {1060, 1760}, {0, 40}), rim);
    frame->raycastTarget = false;
    Image* inner = Passive(CreatePanel(&frame->node(), "Inner", RectDef::Stretch(16.f), kBadge));
    inner->shadow = false;
    return &frame->node();
}

}  // namespace

MenuHome* BuildMenuHome(Node& hud) {
    const bool wasActive = hud.activeSelf();
    hud.SetActive(false);
    // Nickname at the top left, opposite the settings button.
    Image* nameRim =
        Pill(&hud, "NameBadge", RectDef::At({0.f, 1.f}, {560, 120}, {320, -115}), kGold);
    InputField* field = CreateInputField(&nameRim->node(), "inputName",
                                         RectDef::At({0.5f, 0.5f}, {540, 100}), "", 16);
    if (auto* img = field->GetComponent<Image>()) {
        img->color = kBadge;
        img->pixelsPerUnitMultiplier = 50.f / 32.f;
        img->shadow = false;
    }
    if (Node* textNode = field->node().Find("Text")) {
        if (auto* t = textNode->GetComponent<Text>()) {
            t->color = vec4(1.f);
            t->fontStyle = FontStyle::Bold;
            t->fontSize = 54.f;
            t->bestFit = true;
        }
    }
    if (Node* ph = field->node().Find("Placeholder")) {
        if (auto* t = ph->GetComponent<Text>()) {
            t->node().AddComponent<I18nElement>()->_key = "home_nickname";
            t->fontSize = 50.f;
        }
    }
    // A pencil at the field's right end: the name can be changed.
    Text* pencil =
        Passive(CreateText(&nameRim->node(), "Pencil", RectDef::At({1.f, 0.5f}, {90, 90}, {-20, 0}),
                           "\u270E", 56.f, kGold));
    pencil->wrap = false;
    // The rank badge as an emblem on the level pill's left end: the pill's height, so it
    // stays clear of the canon slot below however tall the part it holds.
    Image* rank = RankPicture(&hud, "newRank", RectDef::At({0.5f, 1.f}, {140, 140}, {-195, -445}));
    // Play at the bottom, under the grid: big, warm, easy to reach with a thumb.
    Button* play = BigButton(&hud, "bPlay", RectDef::At({0.5f, 0.f}, {720, 200}, {0, 150}),
                             "home_play", Theme::Default().primary);
    // While the button is locked a white bar fills along its bottom edge.
    Image* lock =
        Passive(CreateImage(&play->node(), "PlayLock", RectDef::At({0.5f, 0.f}, {600, 16}, {0, 22}),
                            Sprite::RoundedRect(32), {1.f, 1.f, 1.f, 0.85f}));
    lock->type = ImageType::Filled;
    lock->fillMethod = FillMethod::Horizontal;

    auto* menu = hud.AddComponent<MenuHome>();
    menu->bPlay = play;
    menu->bSetting = nullptr;
    if (Node* settings = hud.Find("bSettings")) menu->bSetting = settings->GetComponent<Button>();
    menu->inputName = field;
    menu->newRank = rank;
    menu->playLock = lock;
    hud.SetActive(wasActive);
    return menu;
}

MenuGame* BuildMenuGame(Scene& scene) {
    Node* canvas = CreateCanvas(scene, "MenuGame", 10);
    canvas->SetActive(false);
    // Battle controls: the battle's sticks and fire button go under this node.
    Node* controls = CreateUINode(canvas, "Controls", RectDef::Stretch());
    RankingManager* ranking = content::BuildRankingList(*canvas);

    Button* back = RoundButton(canvas, "bBack", RectDef::At({0.f, 1.f}, {150, 150}, {105, -115}),
                               "<", Theme::Default().secondary);
    Button* sound = RoundButton(canvas, "bSound", RectDef::At({1.f, 1.f}, {150, 150}, {-105, -115}),
                                "\u266A", MenuGame::kSoundOnTint);
    // Health: a heart-red bar under a small label, between the two buttons.
    // Health: a plate behind the label and the bar, so both read on every sky; the
    // label in white with a dark outline.
    Pill(canvas, "HealthPlate", RectDef::At({0.5f, 1.f}, {760, 190}, {0, -40}),
         {0.07f, 0.08f, 0.12f, 0.55f});
    Text* health = Label(canvas, "HealthLabel", RectDef::At({0.5f, 1.f}, {600, 60}, {0, -62}),
                         "battle_health", 46.f);
    health->outlineWidth = 5.f;
    health->outlineColor = {0.02f, 0.03f, 0.06f, 0.9f};
    Image* fill =
        FillBar(canvas, "HealthBar", RectDef::At({0.5f, 1.f}, {700, 70}, {0, -128}), kGreen, 1.f);
    // The top band: where the top bar and the ranking's rows live; the battle camera
    // keeps the arena's action below it.
    Passive(CreateImage(canvas, "TopBand", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kTopBandHeight}},
                        nullptr, vec4(0.f)));

    auto* menu = canvas->AddComponent<MenuGame>();
    menu->bBack = back;
    menu->bSound = sound;
    menu->bSoundImage = sound->GetComponent<Image>();
    menu->controls = controls;
    menu->fillLife = fill;
    Ref<RankingManager> standing = ranking;
    menu->deadCount = [standing] { return standing ? standing->deadCount : 0; };
    menu->rankNames = [standing] {
        return standing ? standing->rankNameList : std::vector<std::string>{};
    };
    return menu;
}

// Block colours of the part tiers on the result cards' reward icons: the parts' own
// materials (card, wood, stone, iron, gold, diamond, obsidian, ruby, emerald, plasma).
const std::vector<vec4> kTierColors = {{0.74f, 0.55f, 0.32f, 1}, {0.55f, 0.36f, 0.20f, 1},
                                       {0.66f, 0.62f, 0.55f, 1}, {0.30f, 0.40f, 0.56f, 1},
                                       {0.95f, 0.75f, 0.20f, 1}, {0.55f, 0.90f, 0.98f, 1},
                                       {0.17f, 0.12f, 0.25f, 1}, {0.85f, 0.12f, 0.22f, 1},
                                       {0.10f, 0.72f, 0.40f, 1}, {0.70f, 0.35f, 1.00f, 1}};

// The bar under the trophies says what it measures, and the earned parts sit under it.
RewardRow* RewardsBlock(Node* card, Image*& loot, float labelFromTop, float fill) {
    Label(card, "LootLabel", TopCentred({860, 70}, labelFromTop), "result_loot", 54.f);
    loot = FillBar(card, "FillLoot", TopCentred({760, 50}, labelFromTop + 70.f), kGold, fill);
    Node* row = CreateUINode(card, "rewardIcons", TopCentred({860, 150}, labelFromTop + 195.f));
    auto* rewards = card->AddComponent<RewardRow>();
    rewards->row = row;
    rewards->tierColors = kTierColors;
    return rewards;
}

MenuWin* BuildMenuWin(Scene& scene) {
    Node* canvas = CreateCanvas(scene, "MenuWin", 20);
    canvas->SetActive(false);
    Node* pop = ResultPopUp(canvas, kGold);
    Node* winMenu = CreateUINode(pop, "winMenu", RectDef::Stretch());
    Title(winMenu, "Title", TopCentred({900, 180}, 190), "win_title", 140.f);
    // The rank picture over a spinning, pulsing glow, and its pulsing caption naming it.
    Image* glow = Passive(CreateImage(winMenu, "glowBehind", TopCentred({440, 440}, 450),
                                      Sprite::Load("Glow"), {1.f, 0.9f, 0.45f, 0.9f}));
    Image* rank = RankPicture(winMenu, "newRank", TopCentred({260, 260}, 450));
    Text* caption =
        Passive(CreateText(winMenu, "textNewRank", TopCentred({800, 110}, 650), "", 84.f, kGold));
    caption->fontStyle = FontStyle::Bold;
    caption->outlineWidth = 9.f;
    caption->outlineColor = kBrown;
    caption->bestFit = true;
    caption->wrap = false;
    Text* level =
        Passive(CreateText(winMenu, "levelLine", TopCentred({800, 80}, 750), "", 62.f, vec4(1.f)));
    level->fontStyle = FontStyle::Bold;
    level->bestFit = true;
    level->wrap = false;
    Label(winMenu, "TrophiesLabel", TopCentred({860, 70}, 850), "win_trophies", 54.f);
    Node* row = CreateUINode(winMenu, "alignTrophies", TopCentred({860, 150}, 950));
    Image* loot = nullptr;
    RewardRow* rewards = RewardsBlock(winMenu, loot, 1065.f, 1.f);
    rewards->rankCaption = caption;
    rewards->levelLine = level;
    Node* upRank = CreateUINode(winMenu, "upRankMenu", RectDef::Stretch());
    Button* next = BigButton(winMenu, "bNext", RectDef::At({0.5f, 0.f}, {620, 190}, {0, 150}),
                             "win_next", kGreen);

    auto* menu = canvas->AddComponent<MenuWin>();
    menu->bNext = next;
    menu->FillLoot = loot;
    menu->newRank = rank;
    menu->winMenu = winMenu;
    menu->upRankMenu = upRank;
    menu->alignTrophies = row;
    menu->popUp = pop;
    menu->textNewRank = &caption->node();
    menu->glowBehind = &glow->node();
    return menu;
}

MenuLose* BuildMenuLose(Scene& scene) {
    Node* canvas = CreateCanvas(scene, "MenuLose", 20);
    canvas->SetActive(false);
    Node* pop = ResultPopUp(canvas, {0.72f, 0.74f, 0.8f, 1.f});
    Text* title = Title(pop, "Title", TopCentred({900, 180}, 190), "lose_title", 140.f);
    title->color = {0.95f, 0.45f, 0.4f, 1.f};
    Image* rank = RankPicture(pop, "newRank", TopCentred({260, 260}, 430));
    Text* place =
        Passive(CreateText(pop, "textLose", TopCentred({900, 130}, 640), "", 100.f, vec4(1.f)));
    place->fontStyle = FontStyle::Bold;
    place->outlineWidth = 8.f;
    place->outlineColor = kBrown;
    place->bestFit = true;
    place->wrap = false;
    Label(pop, "TrophiesLabel", TopCentred({860, 70}, 790), "win_trophies", 54.f);
    Node* row = CreateUINode(pop, "alignTrophies", TopCentred({860, 150}, 890));
    // The consolation parts: what the defeat still brings home.
    Image* loot = nullptr;
    RewardsBlock(pop, loot, 1005.f, 0.f);
    Button* retry = BigButton(pop, "bRetry", RectDef::At({0.5f, 0.f}, {620, 190}, {0, 150}),
                              "lose_retry", kRed);

    auto* menu = canvas->AddComponent<MenuLose>();
    menu->bRetry = retry;
    menu->FillLoot = loot;
    menu->alignTrophies = row;
    menu->newRank = rank;
    menu->textLose = place;
    return menu;
}

}  // namespace content
