// Engine-internal: the scene's shaders. One instanced mesh program draws the whole
// scene (sky, meshes, blob shadows, particles, trails and sprites), in two builds: plain,
// and textured for draws with a picture (see GlShaders.cpp for why). GlBackend.cpp
// links them, lays out the vertex arrays they read and sets their uniforms. Only
// src/platform/render/*.cpp include this (it exposes no GL headers).
#pragma once

#include <string>

namespace platform::gl {

// The vertex stage, GLSL ES 3.00 (attribute locations in GlShaders.cpp).
extern const char* const kMeshVS;
// The mesh fragment shader's source, plain or textured.
std::string MeshSource(bool textured);

// A linked build of the mesh program and its uniforms' locations (-1: not in this build).
struct MeshProgram {
    unsigned id = 0;
    int viewProj, camPos, lightDir, lightColor, ambSky, ambGround, shape, blend, tex, fogColor, fog,
        skyTop, skyBottom, skyW;
    // Finds the locations, once `id` is linked.
    void Locate();
};

}  // namespace platform::gl
