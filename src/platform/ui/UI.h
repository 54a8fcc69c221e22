// The user-interface system: lays out every canvas, answers pointer ray casts,
// sends pointer presses to the widgets and draws the widgets over the 3D scene.
//
// Each frame, in PreUpdate (after InputSystem has latched the frame's input, before
// any Update):
//   1. lay out the canvases for the current screen size;
//   2. route typed text, Backspace, Return and Escape to the open on-screen keyboard;
//   3. pointers: a press goes to the first widget found from the topmost element hit
//      up through its parents (the element swallows the press even when nothing
//      handles it); that widget then receives the pointer's drags and its release;
//      a press outside the focused text field ends its edit;
//   4. widgets step: text fields follow their keyboard, joysticks apply scripted
//      holds and gamepad sticks, buttons take their gamepad shortcut.
// Drawing (the RenderSystem's overlay after the 3D pass) lays out again, so moves made
// during Update, tweens and LateUpdate show in the same frame: the draw list is built
// when the renderer draws a frame (every frame in a window; on demand headless, where a
// frame nobody looks at builds none) and kept until the next frame is built.
//
// Game code uses the static UI calls; engine code and tests reach the system with
// scene.GetOrAddSystem<UISystem>() (it creates the InputSystem first, if missing,
// so input always latches before the user interface reads it).
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Scene.h"
#include "platform/ui/DrawList.h"

#include <functional>
#include <optional>
#include <vector>

namespace platform::ui {

class Canvas;
class Graphic;
class InputField;

struct RaycastResult {
    Ref<Node> node;    // the node of the element hit
    Graphic* graphic;  // the element (valid until the scene changes)
    int layer = 0;     // the node's layer
    int sortingOrder = 0;
    int depth = 0;  // draw position: larger is nearer the top
};

class UISystem : public SceneSystem {
public:
    explicit UISystem(Scene& scene);
    ~UISystem() override;
    static UISystem* Current();

    void Register(Canvas* c);
    void Unregister(Canvas* c);

    void PreUpdate() override;

    void LayoutAll();
    // Elements with raycastTarget under a screen point, topmost first.
    std::vector<RaycastResult> RaycastAll(vec2 screenPoint);
    // Builds this frame's geometry for a w × h screen (also updates the looks).
    void BuildDrawList(DrawList& out, int w, int h);
    // Draws the widgets with OpenGL ES on the current context (the renderer's
    // overlay step); a no-op without a GL context.
    void Draw(int w, int h);

    // Where a node shows on the screen: a widget's rectangle centre, or a 3D node's
    // world position through the main camera; nullopt when it cannot be placed.
    std::optional<vec2> ScreenPointOf(const Node& node);

    // The view-projection through which world canvases and 3D nodes are seen: by
    // default the main camera's (Camera::main()); without a camera world canvases
    // are neither drawn nor hit. Tests may set their own; null restores the default.
    static void SetCameraViewProjection(std::function<std::optional<glm::mat4>()> fn);
    // Draws as the RenderSystem's overlay (done at creation and, for a renderer made
    // later, at the next frame).
    void AttachToRenderer();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Scene& scene_;
};

class UI {
public:
    static std::vector<RaycastResult> RaycastAll(vec2 screenPoint);
    // Whether an element on one of the layers of `layerMask` is under the point.
    static bool IsPointerOverUI(vec2 screenPoint, uint32_t layerMask = 1u << 5);
    // Reference-canvas coordinates (1248 × 2688, origin bottom-left) to screen pixels:
    // proportional, so (0, 0) is the bottom-left corner and (1248, 2688) the top-right.
    static vec2 ReferenceToScreen(vec2 reference);
    static vec2 ScreenToReference(vec2 screen);
};

}  // namespace platform::ui
