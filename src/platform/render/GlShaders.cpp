// The scene's shaders (see GlShaders.h).
#include "platform/render/GlShaders.h"

#include <GLES3/gl3.h>

namespace platform::gl {

// Meshes come instanced: positions and texture coordinates per vertex, a transform,
// colour and material per instance. Particles, trails and sprites (the dynamic
// geometry, built on the CPU in world space each frame) come as vertices with their
// own colour (location 9), as one instance: an identity transform, white, unlit and
// unfogged. Meshes read location 9 from a buffer of white. Both vertex arrays are laid
// out alike (the same attributes from the same kinds of buffer, at the same offsets
// within them): the software renderer compiles the vertex stage once per layout it
// meets, so both then share one (see Upload and MakePrograms in GlBackend.cpp).
const char* const kMeshVS = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 9) in vec4 aColor;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iUv;
layout(location = 8) in vec4 iParams;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec4 vParams;
void main() {
    vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vUv = aUv * iUv.zw + iUv.xy;
    vColor = iColor * aColor;
    vParams = iParams;
    gl_Position = uViewProj * w;
}
)";

// Flat shading: the normal is the triangle's own plane, from screen derivatives.
// The whole scene is drawn with this one program: a program and state pair
// costs the software renderer a shader variant (tens of milliseconds to compile), so
// the blob shadows, transparent meshes and dynamic geometry share one variant (all
// blended, depth tested, not written) and the sky and opaque meshes have the other.
// It comes in two builds (MeshSource): plain, and TEXTURED for draws with a picture.
// The software renderer compiles every path of a shader whatever its uniforms pick,
// and the texture lookup is a good part of each variant, so the plain build (all the
// game's own draws) has none; the textured one is linked too but meets its variants
// only when something textured is first drawn.
//   uShape   0 a surface: colour (x texture when TEXTURED), lit unless vParams.y
//              (unlit), fogged unless vParams.z
//            1 a blob shadow: dark in the middle, fading to nothing at the quad's edge
//            2 a soft round spot fading out to its edge (particles without a texture)
//            3 the sky (see GlBackend::DrawSky): a gradient by the height of the view direction
//              above the horizon; vWorld is the far plane's point in homogeneous
//              coordinates, its w (the same all over that plane) in uSkyW
//   uBlend   0 opaque, written as is; 1 alpha and 2 additive, premultiplied (see
//            GlBackend.cpp's DrawState)
const char* const kMeshFS = R"(precision highp float;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec4 vParams;
uniform vec3 uCamPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform int uShape;
uniform int uBlend;
#ifdef TEXTURED
uniform sampler2D uTex;
#endif
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
uniform float uSkyW;
out vec4 oColor;
void main() {
    vec4 o = vColor;
    float d = length(vUv * 2.0 - 1.0);
    if (uShape == 3) {
        float t = smoothstep(-0.05, 0.6, normalize(vWorld / uSkyW - uCamPos).y);
        o = vec4(mix(uSkyBottom, uSkyTop, t), 1.0);
    } else if (uShape == 1) {
        o = vec4(0.06, 0.07, 0.14, vColor.a * (1.0 - smoothstep(0.35, 1.0, d)));
    } else if (uShape == 2) {
        float a = 1.0 - smoothstep(0.0, 1.0, d);
        o.a *= a * a * (3.0 - 2.0 * a);
    } else {
        vec3 toCam = uCamPos - vWorld;
        vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
        if (dot(n, toCam) < 0.0) n = -n;
        vec4 base = vColor;
#ifdef TEXTURED
        base *= texture(uTex, vUv);
#endif
        vec3 c = base.rgb;
        if (vParams.y < 0.5) {
            float ndl = max(dot(n, -uLightDir), 0.0);
            vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
            vec3 lit = base.rgb * (amb + uLightColor * ndl);
            c = mix(lit, base.rgb * 1.1 + vec3(0.05), clamp(vParams.x, 0.0, 1.0));
        }
        if (uFog.y > uFog.x && vParams.z < 0.5) {
            float f = clamp((length(toCam) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
            c = mix(c, uFogColor, f);
        }
        o = vec4(c, base.a);
    }
    oColor = uBlend == 0 ? o : vec4(o.rgb * o.a, uBlend == 2 ? 0.0 : o.a);
}
)";

void MeshProgram::Locate() {
    viewProj = glGetUniformLocation(id, "uViewProj");
    skyTop = glGetUniformLocation(id, "uSkyTop");
    skyBottom = glGetUniformLocation(id, "uSkyBottom");
    skyW = glGetUniformLocation(id, "uSkyW");
    camPos = glGetUniformLocation(id, "uCamPos");
    lightDir = glGetUniformLocation(id, "uLightDir");
    lightColor = glGetUniformLocation(id, "uLightColor");
    ambSky = glGetUniformLocation(id, "uAmbSky");
    ambGround = glGetUniformLocation(id, "uAmbGround");
    shape = glGetUniformLocation(id, "uShape");
    blend = glGetUniformLocation(id, "uBlend");
    tex = glGetUniformLocation(id, "uTex");  // -1 in the plain build
    fogColor = glGetUniformLocation(id, "uFogColor");
    fog = glGetUniformLocation(id, "uFog");
}

std::string MeshSource(bool textured) {
    return std::string("#version 300 es\n") + (textured ? "#define TEXTURED\n" : "") + kMeshFS;
}

}  // namespace platform::gl
