// Engine-internal: draws a user-interface DrawList with OpenGL ES 3 on the current
// context (its own shader, buffers and textures). Does nothing without a context.
#pragma once

#include "platform/ui/DrawList.h"

namespace platform::ui {

class UIRenderer {
public:
    UIRenderer();
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;
    void Draw(const DrawList& list, int w, int h);
    // Deletes the GPU copies of textures that went away (done by Draw too).
    void ReleasePending();
    // Builds the shader program and buffers now (at start), not in the first frame
    // that draws; false without a context or when the program does not build.
    bool Prepare();

private:
    bool Init();
    void Forget();  // the objects went with another context
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, sampler_ = 0;
    int uScreen_ = -1, uAtlasSize_ = -1, uImageScale_ = -1, uImageSize_ = -1, uNearest_ = -1;
    // Kept on their units while a list has no text or no picture (see the shader).
    Texture imageStandIn_{3, 3, 4}, glyphStandIn_{3, 3, 1};
    bool failed_ = false;
    void* context_ = nullptr;  // the GL context the objects belong to
};

}  // namespace platform::ui
