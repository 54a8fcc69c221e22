/*
 * Converts points between world, viewport (0..1 within the camera's rect) and screen pixels, and
 * builds the matrices for drawing. The point and ray conversions work out the perspective by hand
 * from the field of view, aspect and lens shift instead of inverting projectionMatrix, so a change
 * to the projection must be made in both places or picking drifts from the picture. Screen
 * conversions go through the rect's pixel size, which also gives the aspect.
 */
#include "platform/render/Camera.h"

#include "platform/core/Application.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

#include <cmath>

namespace platform {

void Camera::OnEnable() {
    // The flag is not cleared here, so enabling again does not register the camera twice.
    if (registered_) return;
    registered_ = true;
    scene().GetOrAddSystem<RenderSystem>().Register(this);
}

Camera* Camera::main() {
    Scene* s = Scene::Current();
    if (!s) return nullptr;
    auto* rs = s->GetSystem<RenderSystem>();
    if (!rs) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : rs->ActiveCameras()) {
        if (c->node().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

vec2 Camera::PixelSize() const {
    float w = float(Application::screenWidth()), h = float(Application::screenHeight());
    // At least one pixel each way, so a zero-sized screen or rect cannot cause a division by zero
    // in aspect() or the pixel conversions.
    return {std::max(1.f, w * rect.width), std::max(1.f, h * rect.height)};
}

float Camera::aspect() const {
    vec2 s = PixelSize();
    return s.x / s.y;
}

glm::mat4 Camera::viewMatrix() const {
    const Node& n = node();
    glm::mat4 world = glm::translate(glm::mat4(1.f), n.position()) * glm::mat4_cast(n.rotation());
    // The node looks along +z; GL's view space looks along -z. Flipping z keeps +x on
    // the right of the picture (and mirrors the winding: the backend draws clockwise
    // triangles as front faces).
    return glm::scale(glm::mat4(1.f), vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const {
    // Clip x, y minus shift × w: normalised screen positions move by -lensShift.
    return glm::translate(glm::mat4(1.f), vec3(-lensShift, 0.f)) *
           glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Ray Camera::ViewportPointToRay(vec2 v) const {
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // At 60 degrees tanHalf is about 0.577, so the viewport centre with lensShift.y = 0.3 looks
    // 0.173 up per metre forward.
    vec3 local{(v.x * 2 - 1 + lensShift.x) * tanHalf * aspect(),
               (v.y * 2 - 1 + lensShift.y) * tanHalf, 1.f};
    quat rot = node().rotation();
    Ray r;
    // local.z is 1, so this scaling puts the origin on the near plane; it must use local before
    // normalising.
    r.origin = node().position() + rot * (local * nearClipPlane);
    r.direction = glm::normalize(rot * local);
    return r;
}

Ray Camera::ScreenPointToRay(vec2 px) const {
    float w = float(Application::screenWidth()), h = float(Application::screenHeight());
    vec2 size = PixelSize();
    return ViewportPointToRay({(px.x - rect.x * w) / size.x, (px.y - rect.y * h) / size.y});
}

vec3 Camera::WorldToViewportPoint(vec3 world) const {
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    vec3 local = glm::inverse(node().rotation()) * (world - node().position());
    float z = local.z;
    // Only the divisor is clamped; the returned z stays exact. Behind the camera the negative
    // divisor mirrors x and y, so check z before using them.
    float zz = std::fabs(z) < 1e-6f ? 1e-6f : z;
    return {(local.x / (zz * tanHalf * aspect()) - lensShift.x) * 0.5f + 0.5f,
            (local.y / (zz * tanHalf) - lensShift.y) * 0.5f + 0.5f, z};
}

vec3 Camera::WorldToScreenPoint(vec3 world) const {
    vec3 v = WorldToViewportPoint(world);
    float w = float(Application::screenWidth()), h = float(Application::screenHeight());
    vec2 size = PixelSize();
    return {rect.x * w + v.x * size.x, rect.y * h + v.y * size.y, v.z};
}

vec3 Camera::ScreenToWorldPoint(vec3 screen) const {
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    float w = float(Application::screenWidth()), h = float(Application::screenHeight());
    vec2 size = PixelSize();
    vec2 v{(screen.x - rect.x * w) / size.x, (screen.y - rect.y * h) / size.y};
    // screen.z is depth along the forward axis, not distance along the ray; 0 gives the camera's
    // own position.
    vec3 local{(v.x * 2 - 1 + lensShift.x) * tanHalf * aspect() * screen.z,
               (v.y * 2 - 1 + lensShift.y) * tanHalf * screen.z, screen.z};
    return node().position() + node().rotation() * local;
}

}  // namespace platform
