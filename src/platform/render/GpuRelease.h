// Engine-internal: GPU objects whose CPU owner (a Mesh, a Texture) went away are queued
// here and deleted by the GL code at its next frame, when a context is current.
//
// The queue is never destroyed: owners held by static caches (generated sprites, the
// asset cache) go during the process's exit, in any order relative to this queue.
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
