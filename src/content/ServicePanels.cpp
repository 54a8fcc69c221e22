#include "content/ServicePanels.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "services/QVManager.h"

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

// A white on/off button (the image is what the panel tints) with a dark label.
Button* SettingButton(Node* parent, const char* name, float y, const char* key) {
    Button* b =
        CreateButton(parent, name, RectDef::At({0.5f, 1.f}, {760, 170}, {0, y}), "", vec4(1.f));
    Label(&b->node(), "Label", RectDef::Stretch(20.f), key, 64.f, kDark)->fontStyle =
        FontStyle::Bold;
    return b;
}

}  // namespace

void BuildSettingsPanel(Node& node, SettingManager& s) {
    MakeCanvas(node, 100);
    Backdrop(&node);
    Image* panel = CreatePanel(&node, "Content", RectDef::At({0.5f, 0.5f}, {1040, 1640}));
    Node* content = &panel->node();
    s.content = content;
    Label(content, "Title", RectDef::At({0.5f, 1.f}, {760, 150}, {0, -60}), "settings_title", 96.f)
        ->fontStyle = FontStyle::Bold;
    s.bClose = CreateButton(content, "bClose", RectDef::At({1.f, 1.f}, {150, 150}, {-40, -40}), "X",
                            Theme::Default().secondary);

    Node* group =
        CreateUINode(content, "panelBts", RectDef::At({0.5f, 1.f}, {1040, 900}, {0, -260}));
    s.panelBts = group;
    s.bSoundEffect = SettingButton(group, "bSoundEffect", 0, "settings_sound");
    s.bSoundMusic = SettingButton(group, "bSoundMusic", -210, "settings_music");
    s.bVibration = SettingButton(group, "bVibration", -420, "settings_vibration");
    // The language row: its label and the flag, which is the button's own image.
    Label(group, "LangLabel", RectDef::At({0.5f, 1.f}, {480, 150}, {-140, -640}),
          "settings_language", 60.f);
    Button* lang = CreateButton(group, "bLang", RectDef::At({0.5f, 1.f}, {210, 140}, {250, -645}),
                                "", vec4(1.f));
    if (auto* img = lang->GetComponent<Image>()) {
        img->type = ImageType::Simple;
        img->shadow = false;
    }
    s.bLang = lang;

    Button* privacy =
        CreateButton(content, "bDataPrivacy", RectDef::At({0.5f, 0.f}, {760, 150}, {0, 250}),
                     "privacy", Theme::Default().secondary);
    Localise(privacy, "settings_privacy");
    s.bDataPrivacy = privacy;

    // The version line is also a button: a double tap asks for the ad test tool.
    Button* version = CreateButton(
        content, "bVersion", RectDef::At({0.5f, 0.f}, {900, 90}, {0, 90}), "", vec4(1, 1, 1, 0));
    if (auto* img = version->GetComponent<Image>()) img->shadow = false;
    s.bVersion = version;
    s.tVersion = CreateText(&version->node(), "tVersion", RectDef::Stretch(), "", 40.f,
                            vec4(0.8f, 0.82f, 0.88f, 1.f));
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
    Image* loader = CreateImage(&overlay->node(), "iLoader",
                                RectDef::At({0.5f, 0.5f}, {220, 220}), Sprite::Ring(0.18f),
                                Theme::Default().primary);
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
