// Engine-internal: compiling and linking GLSL ES 3.00 shader programs on the current
// GL context, shared by the scene renderer and the user-interface renderer. Only
// src/platform/*.cpp include this (it is GL-facing, though it exposes no GL headers).
#pragma once

#include <string>

namespace platform::gl {

// The linked program's name, or 0 with the compiler's or linker's message in `error`.
unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace platform::gl
