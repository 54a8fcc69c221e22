// Engine-internal: the one GL path for Texture — upload (on first use, when the
// pixels changed, or when the current context is not the one it was made on) and
// the release of freed textures. The scene backend and the UI renderer both use it.
#pragma once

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
// Deletes the GL copies of textures freed since the last call that belong to the
// current context; the others went with their context. Needs a current context.
void ReleaseFreedTextures();

}  // namespace platform::gl
