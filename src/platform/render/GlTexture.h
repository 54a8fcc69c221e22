// Engine-internal: the one GL path for Texture — upload (on first use, when the
// pixels changed, or when the current context is not the one it was made on) and
// the release of freed textures. The scene backend and the UI renderer both use it.
#pragma once

#include "platform/render/Texture.h"

namespace platform::gl {

// The current GL context (a token to compare; null when there is none): the SDL
// context on the desktop, the WebGL2 context in the page.
void* CurrentContext();

// The texture's GL name on the current context, uploaded first when needed. RGBA
// textures get mipmaps and the texture's wrap mode; one-channel ones neither.
unsigned TextureName(const Texture& t);
// Deletes the GL copies of textures freed since the last call that belong to the
// current context; the others went with their context. Needs a current context.
void ReleaseFreedTextures();

}  // namespace platform::gl
