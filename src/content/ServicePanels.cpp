#include "content/ServicePanels.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "services/AdsManager.h"
#include "services/I18nManager.h"
#include "services/NoInternetManager.h"
#include "services/QVManager.h"
#include "services/RateManager.h"
#include "services/SettingManager.h"

namespace content {

using namespace platform;
using namespace platform::ui;
using namespace Quavel::GameUtils;

namespace {

// Makes `node` a screen canvas drawn above the game's menus.
void MakeCanvas(Node& node, int sortingOrder) {
    node.layer = kUILayer;
    node.AddComponent<RectTransform>();
    node.AddComponent<Canvas>()->sortingOrder = sortingOrder;
}

// A text widget that follows the language.
Text* Label(Node* parent, const char* name, const RectDef& rect, const char* key, float size,
            vec4 color = Theme::Default().text) {
    Text* t = CreateText(parent, name, rect, key, size, color);
    t->bestFit = true;
    t->node().AddComponent<I18nElement>()->_key = key;
    return t;
}

void Localise(Button* b, const char* key) {
    if (Node* label = b->node().Find("Label")) label->AddComponent<I18nElement>()->_key = key;
}

// A dim layer that covers the game and swallows presses behind the panel.
void Backdrop(Node* parent) {
    CreateImage(parent, "Backdrop", RectDef::Stretch(), nullptr, vec4(0, 0, 0, 0.6f));
}

const vec4 kDark{0.15f, 0.16f, 0.20f, 1.f};
const vec4 kPanel{0.13f, 0.15f, 0.21f, 1.f};

// A setting row: a white button (the image is what the panel tints) with its dark
// label on the left and, for an on/off setting, a switch on the right whose knob,
// colour and word ("On" / "Off") the panel sets.
constexpr vec2 kRowSize{880, 170};
constexpr float kRowStep = 200.f;

Button* SettingRow(Node* parent, const char* name, const char* key) {
    RectDef row = RectDef::At({0.5f, 1.f}, kRowSize);
    row.pivot = {0.5f, 1.f};  // anchored at its top: rows stack down from the group's top
    Button* b = CreateButton(parent, name, row, "", vec4(1.f));
    // Long words (German, Russian) shrink to fit the room left of the switch.
    Text* t =
        Label(&b->node(), "Label", RectDef::At({0.f, 0.5f}, {530, 130}, {50, 0}), key, 64.f, kDark);
    t->fontStyle = FontStyle::Bold;
    t->alignment = TextAnchor::MiddleLeft;
    t->wrap = false;
    t->minSize = 30.f;
    return b;
}

Button* SwitchRow(Node* parent, const char* name, const char* key) {
    Button* b = SettingRow(parent, name, key);
    Image* track = CreateImage(&b->node(), "Switch", RectDef::At({1.f, 0.5f}, {250, 104}, {-40, 0}),
                               Sprite::RoundedRect(32), vec4(0.55f, 0.57f, 0.62f, 1.f));
    track->type = ImageType::Sliced;
    track->pixelsPerUnitMultiplier = 52.f / 32.f;
    track->raycastTarget = false;
    Image* knob = CreateImage(&track->node(), "Knob", RectDef::At({0.5f, 0.5f}, {84, 84}),
                              Sprite::Circle(), vec4(1.f));
    knob->raycastTarget = false;
    Text* state = CreateText(&track->node(), "State", RectDef::Stretch(22.f), "", 46.f, vec4(1.f));
    state->fontStyle = FontStyle::Bold;
    state->wrap = false;
    state->bestFit = true;
    state->minSize = 22.f;
    state->raycastTarget = false;
    return b;
}

// The licences page, above the settings panel `settings` (a sibling canvas, drawn
// later); hidden until LicencesPanel::Show opens it.
LicencesPanel* BuildLicencesPage(Node& settings) {
    Node* page = settings.scene().CreateNode("LicencesPanel", settings.parent());
    page->SetActive(false);  // LicencesPanel::Show opens it
    MakeCanvas(*page, 110);
    Backdrop(page);
    auto* licences = page->AddComponent<LicencesPanel>();
    Image* card = CreatePanel(page, "Content", RectDef::At({0.5f, 0.5f}, {1140, 2400}), kPanel);
    Node* c = &card->node();
    Text* heading =
        Label(c, "Title", RectDef::At({0.5f, 1.f}, {860, 150}, {-60, -90}), "licences_title", 72.f);
    heading->fontStyle = FontStyle::Bold;
    heading->wrap = false;
    heading->minSize = 40.f;
    licences->bClose =
        CreateButton(c, "bLicencesClose", RectDef::At({1.f, 1.f}, {150, 150}, {-40, -40}), "X",
                     Theme::Default().secondary);
    // The notices: English legal text in every language (see LicencesPanel.h).
    Text* body = CreateText(c, "tText", RectDef::At({0.5f, 0.5f}, {1040, 1800}, {0, 30}), "", 34.f,
                            vec4(0.9f, 0.91f, 0.95f, 1.f), TextAnchor::UpperLeft);
    body->wrap = true;
    licences->tText = body;
    licences->bPrev = CreateButton(c, "bPagePrev", RectDef::At({0.f, 0.f}, {220, 150}, {150, 110}),
                                   "<", Theme::Default().secondary);
    licences->bNext =
        CreateButton(c, "bPageNext", RectDef::At({1.f, 0.f}, {220, 150}, {-150, 110}), ">");
    Text* pageLine = CreateText(c, "tPage", RectDef::At({0.5f, 0.f}, {560, 110}, {0, 110}), "",
                                44.f, vec4(0.8f, 0.82f, 0.88f, 1.f));
    pageLine->wrap = false;
    licences->tPage = pageLine;
    return licences;
}

}  // namespace

void BuildSettingsPanel(Node& node, SettingManager& s) {
    MakeCanvas(node, 100);
    Backdrop(&node);
    // Opaque: the home screen behind it does not show through the panel itself.
    // As tall as its four rows (from 250 under the top) and the privacy button and
    // version lines under them (400 over the bottom), with a gap a little wider than
    // the rows' own between them: the privacy button belongs to the panel, not apart.
    constexpr float kRowsTop = 250.f, kUnderRows = 70.f, kFooter = 400.f;
    constexpr float kHeight = kRowsTop + 3.f * kRowStep + kRowSize.y + kUnderRows + kFooter;
    Image* panel =
        CreatePanel(&node, "Content", RectDef::At({0.5f, 0.5f}, {1040, kHeight}), kPanel);
    Node* content = &panel->node();
    s.content = content;
    Text* title = Label(content, "Title", RectDef::At({0.5f, 1.f}, {700, 150}, {-40, -90}),
                        "settings_title", 96.f);
    title->fontStyle = FontStyle::Bold;
    title->wrap = false;
    s.bClose = CreateButton(content, "bClose", RectDef::At({1.f, 1.f}, {150, 150}, {-40, -40}), "X",
                            Theme::Default().secondary);

    // The rows are stacked from the top by the panel, with no gap for a hidden one.
    Node* group =
        CreateUINode(content, "panelBts", RectDef::At({0.5f, 1.f}, {1040, 900}, {0, -kRowsTop}));
    s.panelBts = group;
    s.rowStep = kRowStep;
    s.bSoundEffect = SwitchRow(group, "bSoundEffect", "settings_sound");
    s.bSoundMusic = SwitchRow(group, "bSoundMusic", "settings_music");
    s.bVibration = SwitchRow(group, "bVibration", "settings_vibration");
    // The language row: its label and the current language's flag, which a tap changes.
    Button* lang = SettingRow(group, "bLang", "settings_language");
    Image* flag =
        CreateImage(&lang->node(), "Flag", RectDef::At({1.f, 0.5f}, {180, 120}, {-75, 0}));
    flag->raycastTarget = false;
    s.bLang = lang;
    s.imgLangFlag = flag;

    Button* privacy =
        CreateButton(content, "bDataPrivacy", RectDef::At({0.5f, 0.f}, {880, 150}, {0, 250}),
                     "privacy", Theme::Default().secondary);
    Localise(privacy, "settings_privacy");
    if (auto* label = privacy->node().Find("Label")) {
        if (auto* t = label->GetComponent<Text>()) {
            t->wrap = false;
            t->bestFit = true;
            t->minSize = 28.f;
        }
    }
    s.bDataPrivacy = privacy;

    // The version line is also a button: a tap opens the licences and notices (the
    // link under the version says so), a double tap asks for the ad test tool.
    Button* version = CreateButton(
        content, "bVersion", RectDef::At({0.5f, 0.f}, {900, 150}, {0, 40}), "", vec4(1, 1, 1, 0));
    if (auto* img = version->GetComponent<Image>()) img->shadow = false;
    s.bVersion = version;
    s.tVersion = CreateText(&version->node(), "tVersion", RectDef::At({0.5f, 1.f}, {900, 70}), "",
                            40.f, vec4(0.8f, 0.82f, 0.88f, 1.f));
    Text* link = Label(&version->node(), "tLicences", RectDef::At({0.5f, 0.f}, {900, 70}),
                       "settings_licences", 40.f, vec4(0.55f, 0.78f, 1.f, 1.f));
    link->wrap = false;
    link->minSize = 32.f;

    s.licences = BuildLicencesPage(node);
}

void BuildNoInternetPanel(Node& node, NoInternetManager& noNet) {
    Node* canvas = noNet.scene().CreateNode("NoInternetCanvas", &node);
    MakeCanvas(*canvas, 200);
    Backdrop(canvas);
    Image* panel = CreatePanel(canvas, "Panel", RectDef::At({0.5f, 0.5f}, {1000, 600}));
    Label(&panel->node(), "Title", RectDef::At({0.5f, 1.f}, {900, 160}, {0, -60}),
          "nointernet_title", 72.f)
        ->fontStyle = FontStyle::Bold;
    Label(&panel->node(), "Text", RectDef::At({0.5f, 0.f}, {880, 280}, {0, 80}), "nointernet_text",
          54.f);
    noNet.canvas = canvas;
}

void BuildRatePanel(Node& node, RateManager& rate) {
    Node* canvas = rate.scene().CreateNode("RatePanel", &node);
    MakeCanvas(*canvas, 150);
    Backdrop(canvas);
    Image* panel = CreatePanel(canvas, "Panel", RectDef::At({0.5f, 0.5f}, {1000, 820}));
    Label(&panel->node(), "Title", RectDef::At({0.5f, 1.f}, {900, 160}, {0, -60}), "rate_title",
          72.f)
        ->fontStyle = FontStyle::Bold;
    Label(&panel->node(), "Text", RectDef::At({0.5f, 1.f}, {880, 200}, {0, -240}), "rate_text",
          54.f);
    Button* now = CreateButton(&panel->node(), "bRate",
                               RectDef::At({0.5f, 0.f}, {400, 160}, {-220, 70}), "rate");
    Localise(now, "rate_now");
    Button* later =
        CreateButton(&panel->node(), "bLater", RectDef::At({0.5f, 0.f}, {400, 160}, {220, 70}),
                     "later", Theme::Default().secondary);
    Localise(later, "rate_later");
    rate.bRate = now;
    rate.bLater = later;
    rate.panel = canvas;
}

void BuildAdsOverlay(Node& node, AdsManager& ads) {
    Node* canvas = ads.scene().CreateNode("AdsCanvas", &node);
    // Above the game's panels, below the ad network's own canvas.
    MakeCanvas(*canvas, 950);
    Image* overlay = CreateImage(canvas, "iInterstitial", RectDef::Stretch(), nullptr,
                                 vec4(0.05f, 0.06f, 0.09f, 0.85f));
    Image* loader = CreateImage(&overlay->node(), "iLoader", RectDef::At({0.5f, 0.5f}, {220, 220}),
                                Sprite::Ring(0.18f), Theme::Default().primary);
    loader->type = ImageType::Filled;
    loader->fillMethod = FillMethod::Radial360;
    loader->fillOrigin = FillOrigin::RadialTop;
    loader->fillAmount = 0.75f;
    loader->raycastTarget = false;
    ads.iInterstitial = overlay;
    ads.iLoader = loader;

    RectDef strip;
    strip.anchorMin = {0.f, 0.f};
    strip.anchorMax = {1.f, 0.f};
    strip.pivot = {0.5f, 0.f};
    strip.size = {0.f, 140.f};  // the banner's height (LocalAdPresenter::kBannerHeight)
    ads.iBanner = CreateImage(canvas, "iBanner", strip, nullptr, vec4(0.08f, 0.09f, 0.12f, 1.f));
}

}  // namespace content
