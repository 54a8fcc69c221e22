// Engine-internal: the one GL path for Texture — upload (on first use, when the
// pixels changed, or when the current context is not the one it was made on) and
// the release of freed textures. The scene backend and the UI renderer both use it.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace platform::gl {

// The current GL context (a token to compare; null when there is none): the SDL
// context on the desktop, the WebGL2 context in the page.
void* CurrentContext();

// Whether the caller samples the texture minified through mipmaps. The scene does
// (a sprite far away); the UI does not (it draws at about the picture's own size, with
// its own sampler), so a texture only the UI shows never gets them.
enum class Mipmaps { No, Yes };

// The texture's GL name on the current context, uploaded first when needed. RGBA
// textures get the texture's wrap mode, and mipmaps when asked for and smooth (a
// nearest-filtered texture never reads them); one-channel ones neither.
unsigned TextureName(const Texture& t, Mipmaps mipmaps);

// The interface's copy of a texture: level 0 only, in a GL texture a little larger
// than the picture, so that neither side is a power of two (a side that is one gets
// one more texel, a copy of its last row or column). Mesa's software renderer builds
// a shader variant for every kind of texture it samples (format, power-of-two or not
// per side, filters); with every picture of one kind and the glyph atlas of another,
// on texture units of their own, the interface's shader meets only one. The picture
// sits in the corner at texel (0, 0); `scale` maps its 0..1 coordinates into the copy.
struct PaddedTexture {
    unsigned name = 0;
    int width = 0, height = 0;  // of the GL copy, texels
    vec2 Scale(const Texture& t) const {
        return {float(t.width) / float(width), float(t.height) / float(height)};
    }
};
// The smallest size >= n that is not a power of two (1 and 2 become 3).
int PaddedSide(int n);
PaddedTexture InterfaceTexture(const Texture& t);

// Deletes the GL copies of textures freed since the last call that belong to the
// current context; the others went with their context. Needs a current context.
void ReleaseFreedTextures();

}  // namespace platform::gl
