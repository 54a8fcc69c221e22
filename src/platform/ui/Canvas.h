// Canvas: the root of a user-interface tree. Widgets are nodes on layer 5 ("UI")
// under a node carrying a Canvas and a RectTransform.
//
// Screen canvases cover the screen: the canvas is scaled uniformly so that the
// whole portrait reference area of 1248 × 2688 units fits on the screen, and grows
// along the longer side (a 540 × 1170 screen gives 1248 × 2704 units at a scale of
// 0.4327). The canvas node's transform is set to map canvas units to screen pixels.
//
// World canvases (renderMode World) are placed by their node's transform in the 3D
// scene (sizeDelta in canvas units, the node's scale turning them into metres) and
// drawn over the 3D pass through the main camera; the timers over grid items use them.
//
// Canvases are drawn in order of sortingOrder (then creation), their widgets in
// scene order (later siblings on top).
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform::ui {

inline constexpr float kReferenceWidth = 1248.f;
inline constexpr float kReferenceHeight = 2688.f;
inline constexpr int kUILayer = 5;

enum class RenderMode { Screen, World };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::Screen;
    int sortingOrder = 0;

    // Scale from canvas units to screen pixels for a screen of w × h pixels.
    static float ScaleFor(int w, int h);
    float scaleFactor() const { return scale_; }
    // Size of a screen canvas in canvas units (after the last layout).
    vec2 size() const { return size_; }

    // Fits the node to the current screen (screen canvases) and lays out the tree.
    void Layout(int screenW, int screenH);

    void OnEnable() override;
    void OnDisable() override;

private:
    float scale_ = 1.f;
    vec2 size_{kReferenceWidth, kReferenceHeight};
};

// Alpha and input switches for a whole subtree (menus fade and block with it).
class CanvasGroup : public Component {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace platform::ui
