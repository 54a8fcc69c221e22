// Engine-internal: GPU objects whose CPU owner (a Mesh, a Texture) went away are queued
// here and deleted by the GL backend at its next frame, when its context is current.
#pragma once

#include <vector>

namespace platform::gpu {

struct PendingRelease {
    std::vector<unsigned> buffers;
    std::vector<unsigned> vertexArrays;
    std::vector<unsigned> textures;
};

PendingRelease& Pending();

}  // namespace platform::gpu
