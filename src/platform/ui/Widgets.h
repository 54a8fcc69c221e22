// Widgets: ready-made user-interface pieces with the game's default look, for
// building menus in code. Every node made here is on layer 5 ("UI") and carries a
// RectTransform placed by the given RectDef.
//
//   Node* root = ui::CreateCanvas(scene, "MenuHome");
//   ui::Button* play = ui::CreateButton(root, "bPlay", ui::RectDef::At({0.5f, 0.2f}, {560, 180}),
//   "PLAY"); play->onClick.Subscribe([] { ... });
//
// Looks: rounded rectangles with a soft drop shadow, bold white labels with a thin
// dark outline, round joysticks with a rim. Colours come from `Theme`.
#pragma once

#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <string>

namespace platform::ui {

struct Theme {
    vec4 primary{1.00f, 0.62f, 0.16f, 1.f};    // warm orange: main actions
    vec4 secondary{0.24f, 0.56f, 0.96f, 1.f};  // blue: other buttons
    vec4 panel{0.12f, 0.14f, 0.20f, 0.92f};    // dark translucent panels
    vec4 field{0.97f, 0.97f, 0.99f, 1.f};      // text field background
    vec4 text{1.f, 1.f, 1.f, 1.f};
    vec4 darkText{0.15f, 0.16f, 0.20f, 1.f};
    vec4 placeholder{0.55f, 0.57f, 0.62f, 1.f};
    vec4 outline{0.f, 0.f, 0.f, 0.55f};
    float corner = 36.f;  // corner radius, canvas units
    static Theme& Default();
};

// A node on layer 5 with a RectTransform, under `parent`.
Node* CreateUINode(Node* parent, const std::string& name, const RectDef& rect);
// A screen canvas (a root node) covering the screen.
Node* CreateCanvas(Scene& scene, const std::string& name, int sortingOrder = 0);
Image* CreateImage(Node* parent, const std::string& name, const RectDef& rect,
                   SpritePtr sprite = nullptr, vec4 color = vec4(1.f));
// A rounded panel with a soft shadow.
Image* CreatePanel(Node* parent, const std::string& name, const RectDef& rect,
                   vec4 color = Theme::Default().panel);
Text* CreateText(Node* parent, const std::string& name, const RectDef& rect,
                 const std::string& text, float size = 56.f, vec4 color = Theme::Default().text,
                 TextAnchor alignment = TextAnchor::MiddleCenter);
// A rounded button with a label (child "Label"); the image is on the button's node.
Button* CreateButton(Node* parent, const std::string& name, const RectDef& rect,
                     const std::string& label, vec4 color = Theme::Default().primary);
// A check box (child "Background" with "Checkmark") and a label to its right.
Toggle* CreateToggle(Node* parent, const std::string& name, const RectDef& rect,
                     const std::string& label, bool isOn = true);
// A one-line field: children "Text" and "Placeholder".
InputField* CreateInputField(Node* parent, const std::string& name, const RectDef& rect,
                             const std::string& placeholder = "", int characterLimit = 0);
// A round stick (the rectangle should be square) with a child "Handle".
Joystick* CreateJoystick(Node* parent, const std::string& name, const RectDef& rect,
                         GamepadStick gamepad = GamepadStick::None);

}  // namespace platform::ui
