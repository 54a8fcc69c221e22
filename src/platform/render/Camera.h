// Camera: a perspective view of the scene from its node (looking along the node's
// +z, up +y; +x shows on the right of the picture).
//
// Screen coordinates are pixels with the origin at the BOTTOM-LEFT of the screen, y
// up, over the renderer's target (the window's drawable or the offscreen picture;
// Application::screenWidth/Height when there is no renderer). A camera draws into
// `rect`, a part of the screen in 0..1 units (the whole screen by default).
//
// Several cameras draw in order of `depth`; each clears as `clearFlags` says and
// draws the layers in `cullingMask`. Camera::main() is the enabled camera tagged
// "MainCamera", else the first enabled one.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

enum class CameraClear {
    Sky,         // vertical gradient skyBottom -> skyTop (the default look)
    SolidColor,  // backgroundColor
    DepthOnly,   // keep the colour of the cameras before, clear depth
    Nothing,
};

struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
};

class Camera : public Component {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 300.f;
    CameraClear clearFlags = CameraClear::Sky;
    vec4 backgroundColor{0.53f, 0.77f, 0.93f, 1.f};
    vec4 skyTop{0.40f, 0.66f, 0.92f, 1.f};
    vec4 skyBottom{0.86f, 0.93f, 0.98f, 1.f};
    int depth = 0;                       // lower draws first
    uint32_t cullingMask = 0xffffffffu;  // bit n: layer n is drawn
    ViewportRect rect;
    // Distance fog towards skyBottom (or backgroundColor): 0 at fogStart metres, full
    // at fogEnd; fogEnd <= fogStart turns it off.
    float fogStart = 0.f, fogEnd = 0.f;
    // Off-centre framing (a shifted lens): the picture slides by this much in
    // normalised screen units (-1..1 across, so 0.3 is 15 % of the screen) without
    // turning the camera. (0, 0.3) moves everything down and shows more of what lies
    // above the view's centre. The forward axis stays the node's +z.
    vec2 lensShift{0.f};

    static Camera* main();

    // Size in pixels of the area this camera draws into.
    vec2 PixelSize() const;
    float aspect() const;

    // GL-style matrices: view maps world into a right-handed view space looking down
    // -z (the node's +z is flipped), projection maps that to clip space -1..1.
    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix() const;
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

    // The ray from the near plane through the screen point (pixels, bottom-left origin).
    Ray ScreenPointToRay(vec2 screenPx) const;
    Ray ViewportPointToRay(vec2 viewport01) const;
    // x, y: screen pixels (bottom-left origin); z: distance in front of the camera in
    // metres along its forward axis (negative: behind it).
    vec3 WorldToScreenPoint(vec3 world) const;
    vec3 WorldToViewportPoint(vec3 world) const;
    // The world point at screen (x, y) and z metres in front of the camera.
    vec3 ScreenToWorldPoint(vec3 screen) const;

    void OnEnable() override;

private:
    bool registered_ = false;
};

}  // namespace platform
