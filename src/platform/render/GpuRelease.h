// Engine-internal: GPU objects whose CPU owner (a Mesh, a Texture) went away are queued
// here and deleted by the GL code at its next frame, when a context is current.
//
// The queue is the process's, as the GL device is (GlDevice.h): owners held by an
// engine context (generated sprites, cached primitives, the asset cache) go with that
// context, and the fallback context's during the process's exit, in any order relative
// to this queue; so it is never destroyed, and the device's next frame deletes them.
#pragma once

#include <vector>

namespace platform::gpu {

struct FreedTexture {
    unsigned name = 0;
    void* context = nullptr;  // the GL context it was made on
};

struct PendingRelease {
    std::vector<unsigned> buffers;
    std::vector<unsigned> vertexArrays;
    std::vector<FreedTexture> textures;
};

PendingRelease& Pending();

}  // namespace platform::gpu
