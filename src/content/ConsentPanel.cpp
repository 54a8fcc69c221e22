#include "content/ConsentPanel.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "services/GdprManager.h"
#include "services/I18nManager.h"
#include "services/QVManager.h"

namespace content {

using namespace platform;
using namespace platform::ui;
using namespace Quavel::GameUtils;

namespace {

const vec4 kPanel{0.13f, 0.15f, 0.21f, 1.f};
const vec4 kDark{0.15f, 0.16f, 0.20f, 1.f};

// The key serves twice, as the initial text and as the key of the I18nElement that localises it.
// Best fit lets longer translations shrink, down to size 30.
Text* Label(Node* parent, const char* name, const RectDef& rect, const char* key, float size,
            vec4 color = Theme::Default().text) {
    Text* t = CreateText(parent, name, rect, key, size, color);
    t->bestFit = true;
    t->minSize = 30.f;
    t->node().AddComponent<I18nElement>()->_key = key;
    return t;
}

Button* Action(Node* parent, const char* name, const RectDef& rect, const char* key, bool primary) {
    Button* b = CreateButton(parent, name, rect, key,
                             primary ? Theme::Default().primary : Theme::Default().secondary);
    if (Node* label = b->node().Find("Label")) {
        label->AddComponent<I18nElement>()->_key = key;
        if (auto* t = label->GetComponent<Text>()) {
            // Two lines rather than a smaller size ("Alle akzeptieren" on one line
            // shrank to half the size of "Nicht jetzt" beside it), at a size the
            // longest single word ("Подтвердить") still takes: a pair reads as one.
            t->fontSize = 54.f;
            t->wrap = true;
            t->lineSpacing = 0.9f;
            t->bestFit = true;
            t->minSize = 28.f;
        }
    }
    return b;
}

// A step is its own panel, as tall as what it holds (a shared panel left the first
// step's few lines in a large empty card): its title and text from the top, its two
// buttons at the bottom (the main one on the right). Canvas units, from the top edge.
constexpr float kPanelWidth = 1040.f;
constexpr float kTitleTop = 100.f;  // the title's 150-unit line
constexpr float kTextTop = 270.f;
constexpr float kButtonsBand = 300.f;  // the buttons (90 over the bottom, 170 tall) and a gap

Node* Step(Node* content, GdprManager& g, const char* name, const char* title, const char* text,
           float textHeight, float panelHeight) {
    Image* panel =
        CreatePanel(content, name, RectDef::At({0.5f, 0.5f}, {kPanelWidth, panelHeight}), kPanel);
    Node* step = &panel->node();
    Text* t =
        Label(step, "Title", RectDef::At({0.5f, 1.f}, {900, 150}, {0, -kTitleTop}), title, 88.f);
    t->fontStyle = FontStyle::Bold;
    t->wrap = false;
    Text* body = Label(step, "Text", RectDef::At({0.5f, 1.f}, {900, textHeight}, {0, -kTextTop}),
                       text, 54.f);
    g.texts.push_back(body);
    return step;
}

// A consent switch row: white, its dark label on the left, the check box on the right.
Toggle* ChoiceRow(Node* parent, const char* name, const char* key, float y) {
    Image* row = CreatePanel(parent, name, RectDef::At({0.5f, 1.f}, {900, 170}, {0, y}), vec4(1.f));
    Text* t = Label(&row->node(), "Label", RectDef::At({0.f, 0.5f}, {640, 130}, {50, 0}), key, 60.f,
                    kDark);
    t->fontStyle = FontStyle::Bold;
    t->alignment = TextAnchor::MiddleLeft;
    t->wrap = false;
    return CreateToggle(&row->node(), "Toggle", RectDef::At({1.f, 0.5f}, {120, 120}, {-90, 0}), "",
                        true);
}

}  // namespace

void BuildConsentPanel(Node& node, GdprManager& g) {
    Node* canvas = g.scene().CreateNode("GdprCanvas", &node);
    canvas->layer = kUILayer;
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>()->sortingOrder = 300;  // above the settings panel
    CreateImage(canvas, "Backdrop", RectDef::Stretch(), nullptr, vec4(0, 0, 0, 0.6f));
    // The steps' panels, each centred: only the shown one is drawn.
    Node* content = CreateUINode(canvas, "Content", RectDef::Stretch());
    g.canvas = canvas;

    const RectDef left = RectDef::At({0.5f, 0.f}, {440, 170}, {-235, 90});
    const RectDef right = RectDef::At({0.5f, 0.f}, {440, 170}, {235, 90});

    // Up to six lines of the longest language (French) at 54 units; best fit below that.
    constexpr float kLongText = 420.f;
    Node* s1 = Step(content, g, "Step1", "gdpr_s1_title", "gdpr_s1_text", kLongText,
                    kTextTop + kLongText + kButtonsBand);
    g.bS1No = Action(s1, "bS1No", left, "gdpr_not_now", false);
    g.bS1Accept = Action(s1, "bS1Accept", right, "gdpr_accept", true);
    g.step1 = s1;

    // The partners' grid under a short text; the panel grows as buttons are placed.
    constexpr float kS2Text = 240.f, kGridTop = kTextTop + kS2Text + 20.f;
    Node* s2 = Step(content, g, "Step2", "gdpr_s2_title", "gdpr_s2_text", kS2Text,
                    kGridTop + kButtonsBand);
    g.bS2Next = Action(s2, "bS2Next", left, "gdpr_choose", false);
    g.bS2Accept = Action(s2, "bS2Accept", right, "gdpr_accept", true);
    // The partners: two columns of buttons, filled in list order.
    g.gridPrivacies =
        CreateUINode(s2, "gridPrivacies", RectDef::At({0.5f, 1.f}, {960, 100}, {0, -kGridTop}));
    g.step2 = s2;

    constexpr float kRowsTop = kTextTop + kLongText + 30.f, kRowStride = 200.f;
    Node* s3 = Step(content, g, "Step3", "gdpr_s3_title", "gdpr_s1_text", kLongText,
                    kRowsTop + kRowStride + 170.f + kButtonsBand);
    g.togAnalytics = ChoiceRow(s3, "togAnalytics", "gdpr_analytics", -kRowsTop);
    g.togAds = ChoiceRow(s3, "togAds", "gdpr_ads", -kRowsTop - kRowStride);
    g.bS3Back = Action(s3, "bS3Back", left, "gdpr_back", false);
    g.bS3Accept = Action(s3, "bS3Accept", right, "gdpr_confirm", true);
    g.step3 = s3;

    // One partner button; GdprManager places the clones (InitPrivacies), and each
    // clone's place in the grid follows its order among the shown partners.
    // Names at 48 units (21 px on a 540 px phone; best fit no lower than 36, 15.6 px):
    // two columns leave a long name room at that size.
    auto counter = std::make_shared<int>(0);
    Ref<RectTransform> s2Rect = s2->GetComponent<RectTransform>();
    g.pfBPrivacy = Template{
        "bPrivacy", [counter, s2Rect, kGridTop](Node& root) {
            constexpr float kW = 460.f, kH = 132.f, kGap = 16.f;
            const int i = (*counter)++;
            const int col = i % 2, row = i / 2;
            root.layer = kUILayer;
            auto* rt = root.AddComponent<RectTransform>();
            RectDef d = RectDef::At({0.5f, 1.f}, {kW, kH},
                                    {(float(col) - 0.5f) * (kW + kGap), -float(row) * (kH + kGap)});
            rt->Apply(d);
            // The step's panel reaches under the lowest row.
            if (RectTransform* panel = s2Rect.get()) {
                const float want = kGridTop + float(row) * (kH + kGap) + kH + kButtonsBand;
                if (panel->sizeDelta.y < want) panel->sizeDelta.y = want;
            }
            Button* b =
                CreateButton(&root, "Button", RectDef::Stretch(), "", Theme::Default().secondary);
            Text* t = CreateText(&b->node(), "Label", RectDef::Stretch(12.f), "", 48.f, vec4(1.f));
            t->fontStyle = FontStyle::Bold;
            t->bestFit = true;
            t->minSize = 36.f;
            t->raycastTarget = false;
        }};
}

}  // namespace content
