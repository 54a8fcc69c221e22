// BlobShadow: a soft round shadow on the ground under its node, the cheap shadow of
// phone games. The blob lies flat at height groundY (world metres) under the node's
// position, shrinks and fades as the node rises above it, and is hidden with the node.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class BlobShadow : public Component {
public:
    float radius = 0.6f;    // metres, at ground level
    float opacity = 0.45f;  // darkness at the centre, 0..1
    float groundY = 0.f;    // world height of the ground under the node
    vec2 offset{0.f};       // world x/z shift from the node's position
    // Above this height over the ground the blob has faded out entirely.
    float fadeHeight = 6.f;

    void OnEnable() override;

private:
    bool registered_ = false;
};

}  // namespace platform
