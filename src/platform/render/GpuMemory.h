// GpuMemory (engine-internal): what the game holds on the GPU, counted where it is
// allocated: buffers (meshes, instances, streamed vertices, the interface's), textures
// (with their mipmaps) and render targets (the frame's colour, depth and resolve
// buffers), in bytes as the formats store them. A driver may round up or keep more;
// this is the game's own share. Keyed by context and object name: a name set again
// replaces its size, a deleted one drops out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::gpumem {

enum class Kind : uint8_t { Buffer, Texture, Renderbuffer };

void Set(Kind kind, unsigned name, size_t bytes);
void Forget(Kind kind, unsigned name);
// Every object of the current context (its context went away with them).
void ForgetContext();
size_t Total();
size_t Total(Kind kind);

}  // namespace platform::gpumem
