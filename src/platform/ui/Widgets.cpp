/*
 * Builds widgets as small subtrees of nodes: each builder makes its nodes, adds components, wires
 * them together and returns the main component, from which the caller reaches the node.
 * CreateUINode places every node but the canvas root, and CreateImage adds the picture that serves
 * as the body of panels, buttons, toggles, fields and joysticks. Looks come from the current Theme
 * and from proportions of rect.size, so a builder reads the size it was given, not a laid-out
 * rectangle.
 */
#include "platform/ui/Widgets.h"

#include "platform/core/Engine.h"

#include <cassert>

namespace platform::ui {

// The current engine context's.
Theme& Theme::Default() {
    // Builders copy theme values out when they run, so a later change to the theme reaches only
    // widgets made after it. The default colours in Widgets.h also come through here, at each call
    // that omits them.
    return Engine::Current().Get<Theme>();
}

Node* CreateUINode(Node* parent, const std::string& name, const RectDef& rect) {
    // The new node is made in the parent's own scene, so a null parent cannot work.
    assert(parent);
    Node* n = parent->scene().CreateNode(name, parent);
    n->layer = kUILayer;
    n->AddComponent<RectTransform>()->Apply(rect);
    return n;
}

Node* CreateCanvas(Scene& scene, const std::string& name, int sortingOrder) {
    Node* n = scene.CreateNode(name);
    n->layer = kUILayer;
    n->AddComponent<RectTransform>();
    n->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return n;
}

Image* CreateImage(Node* parent, const std::string& name, const RectDef& rect, SpritePtr sprite,
                   vec4 color) {
    Node* n = CreateUINode(parent, name, rect);
    auto* img = n->AddComponent<Image>();
    img->sprite = std::move(sprite);
    img->color = color;
    return img;
}

namespace {
// Replaces the sprite and type, which is why callers pass a null sprite. The sprite is always
// requested with 32 and the wanted radius becomes a ratio to it: 36 gives 1.125. Shadow blur and
// offset are left to the caller.
void Rounded(Image* img, float radius) {
    img->sprite = Sprite::RoundedRect(32);
    img->type = ImageType::Sliced;
    img->pixelsPerUnitMultiplier = radius / 32.f;
    img->shadow = true;
    img->shadowRadius = radius;
}
}  // namespace

Image* CreatePanel(Node* parent, const std::string& name, const RectDef& rect, vec4 color) {
    Image* img = CreateImage(parent, name, rect, nullptr, color);
    Rounded(img, Theme::Default().corner * 1.4f);
    img->shadowBlur = 28.f;
    img->shadowOffset = {0.f, -14.f};
    return img;
}

Text* CreateText(Node* parent, const std::string& name, const RectDef& rect,
                 const std::string& text, float size, vec4 color, TextAnchor alignment) {
    Node* n = CreateUINode(parent, name, rect);
    auto* t = n->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = alignment;
    return t;
}

Button* CreateButton(Node* parent, const std::string& name, const RectDef& rect,
                     const std::string& label, vec4 color) {
    const Theme& th = Theme::Default();
    Image* img = CreateImage(parent, name, rect, nullptr, color);
    Rounded(img, th.corner);
    auto* b = img->node().AddComponent<Button>();
    b->targetGraphic = img;
    if (!label.empty()) {
        // The font takes 42% of the height up to 72: a height of 100 gives 42, while 180 would
        // give 75.6 and is capped.
        Text* t = CreateText(&img->node(), "Label", RectDef::Stretch(12.f), label,
                             std::min(72.f, rect.size.y * 0.42f), th.text);
        t->fontStyle = FontStyle::Bold;
        t->outlineWidth = 3.f;
        t->outlineColor = th.outline;
        t->bestFit = true;
    }
    return b;
}

Toggle* CreateToggle(Node* parent, const std::string& name, const RectDef& rect,
                     const std::string& label, bool isOn) {
    const Theme& th = Theme::Default();
    Image* row = CreateImage(parent, name, rect, nullptr, vec4(1, 1, 1, 0));  // hit area
    auto* tg = row->node().AddComponent<Toggle>();
    // The row's height sizes everything inside: at 80 the box is 80 square, its corners 20, the
    // label's font 44.
    const float box = rect.size.y;
    RectDef bd;
    bd.anchorMin = bd.anchorMax = {0.f, 0.5f};
    bd.pivot = {0.f, 0.5f};
    bd.size = {box, box};
    Image* bg = CreateImage(&row->node(), "Background", bd, nullptr, th.field);
    Rounded(bg, box * 0.25f);
    bg->shadowBlur = 10.f;
    bg->shadowOffset = {0.f, -5.f};
    bg->shadowRadius = box * 0.25f;
    Image* check = CreateImage(&bg->node(), "Checkmark", RectDef::Stretch(box * 0.12f),
                               Sprite::CheckMark(), th.primary);
    check->raycastTarget = false;
    if (!label.empty()) {
        RectDef ld = RectDef::Stretch();
        ld.anchorMin = {0.f, 0.f};
        // The width is relative to the row, and the right-hand pivot takes the whole cut from the
        // left. In a 400 by 80 row the label is 296 wide and starts at 104, 24 past the box.
        ld.size = {-(box + 24.f), 0.f};
        ld.pivot = {1.f, 0.5f};
        CreateText(&row->node(), "Label", ld, label, box * 0.55f, th.text, TextAnchor::MiddleLeft);
    }
    tg->targetGraphic = bg;
    tg->graphic = check;
    tg->SetIsOnWithoutNotify(isOn);
    return tg;
}

InputField* CreateInputField(Node* parent, const std::string& name, const RectDef& rect,
                             const std::string& placeholder, int characterLimit) {
    const Theme& th = Theme::Default();
    Image* img = CreateImage(parent, name, rect, nullptr, th.field);
    // Capped at half the height, so a low field ends in half circles: 60 high gives 30, not 36.
    Rounded(img, std::min(th.corner, rect.size.y * 0.5f));
    img->shadowBlur = 12.f;
    img->shadowOffset = {0.f, -6.f};
    auto* f = img->node().AddComponent<InputField>();
    f->targetGraphic = img;
    f->colors.pressedScale = 1.f;
    f->characterLimit = characterLimit;
    // Shared by the typed text and the placeholder, which also have the same inset and alignment,
    // so one appears exactly where the other was.
    const float size = std::min(64.f, rect.size.y * 0.45f);
    Text* t = CreateText(&img->node(), "Text", RectDef::Stretch(28.f), "", size, th.darkText,
                         TextAnchor::MiddleLeft);
    t->wrap = false;
    Text* ph = CreateText(&img->node(), "Placeholder", RectDef::Stretch(28.f), placeholder, size,
                          th.placeholder, TextAnchor::MiddleLeft);
    ph->wrap = false;
    f->textComponent = t;
    f->placeholder = ph;
    return f;
}

Joystick* CreateJoystick(Node* parent, const std::string& name, const RectDef& rect,
                         GamepadStick gamepad) {
    Image* base =
        CreateImage(parent, name, rect, Sprite::Circle(), vec4(0.05f, 0.07f, 0.12f, 0.35f));
    auto* j = base->node().AddComponent<Joystick>();
    j->gamepadStick = gamepad;
    Image* rim = CreateImage(&base->node(), "Rim", RectDef::Stretch(), Sprite::Ring(0.06f),
                             vec4(1, 1, 1, 0.55f));
    // Rim and handle stay out of hit testing, leaving touches to the base, whose node holds the
    // Joystick.
    rim->raycastTarget = false;
    RectDef hd;
    hd.size = rect.size * 0.42f;
    Image* handle =
        CreateImage(&base->node(), "Handle", hd, Sprite::Circle(), vec4(0.97f, 0.97f, 1.f, 0.95f));
    handle->raycastTarget = false;
    handle->shadow = true;
    // Half the handle's width, so its shadow is round too: a 300 stick has a 126 handle and a
    // radius of 63.
    handle->shadowRadius = hd.size.x * 0.5f;
    handle->shadowBlur = 14.f;
    handle->shadowOffset = {0.f, -6.f};
    j->handle = handle->node().GetComponent<RectTransform>();
    return j;
}

}  // namespace platform::ui
