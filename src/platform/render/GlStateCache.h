// The GL state the scene pass last set, so that a draw sends only what changes: the
// capability switches, depth and blend functions, bindings (vertex array, array
// buffer, program, the active unit and unit 0's texture) and the uniforms of the
// programs it put in use. In the page every GL call is a JavaScript call and a command for the
// browser's GPU process; the scene's batches repeat most of their state (about a third
// of a home frame's calls were repeats).
//
// Valid only while the calls go through it: the backend forgets everything (Forget)
// at the start of each pass over the scene, since the interface, screenshots and
// other contexts set GL state between frames. Code inside the pass that binds on its
// own (mesh and texture uploads) tells it what it changed.
#pragma once

#include <GLES3/gl3.h>

#include <cstring>

namespace platform::gl {

class StateCache {
public:
    void Forget() { *this = StateCache{}; }

    void Enable(GLenum cap, bool on) {
        const int i = Index(cap);
        const signed char want = on ? 1 : 0;
        if (i >= 0 && caps_[i] == want) return;
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
        if (i >= 0) caps_[i] = want;
    }
    void DepthFunc(GLenum f) {
        if (depthFunc_ == f) return;
        glDepthFunc(f);
        depthFunc_ = f;
    }
    void DepthMask(bool on) {
        const signed char want = on ? 1 : 0;
        if (depthMask_ == want) return;
        glDepthMask(on ? GL_TRUE : GL_FALSE);
        depthMask_ = want;
    }
    void BlendFuncSeparate(GLenum srcRgb, GLenum dstRgb, GLenum srcA, GLenum dstA) {
        const GLenum want[4] = {srcRgb, dstRgb, srcA, dstA};
        if (blendKnown_ && std::memcmp(blend_, want, sizeof(want)) == 0) return;
        glBlendFuncSeparate(srcRgb, dstRgb, srcA, dstA);
        std::memcpy(blend_, want, sizeof(want));
        blendKnown_ = true;
    }

    void UseProgram(GLuint p) {
        if (programKnown_ && program_ == p) return;
        glUseProgram(p);
        program_ = p;
        programKnown_ = true;
        // Uniforms are each program's own: its table, or a fresh one (none free: a
        // program whose uniforms are always sent).
        current_ = nullptr;
        for (ProgramUniforms& t : programs_) {
            if (t.used && t.id == p) {
                current_ = &t;
                return;
            }
        }
        for (ProgramUniforms& t : programs_) {
            if (!t.used) {
                t.used = true;
                t.id = p;
                current_ = &t;
                return;
            }
        }
    }
    void BindVertexArray(GLuint vao) {
        if (vaoKnown_ && vao_ == vao) return;
        glBindVertexArray(vao);
        vao_ = vao;
        vaoKnown_ = true;
    }
    void BindArrayBuffer(GLuint b) {
        if (arrayKnown_ && array_ == b) return;
        glBindBuffer(GL_ARRAY_BUFFER, b);
        array_ = b;
        arrayKnown_ = true;
    }
    // Something bound a vertex array and array buffer of its own (a mesh upload).
    void ForgetBuffers() { vaoKnown_ = arrayKnown_ = false; }
    // unit 0's 2D texture; `name` may already be bound there by an upload of it
    // (TextureName binds what it uploads on the active unit, unit 0 here).
    void BindTexture0(GLuint name) {
        if (unit_ != 0) {
            glActiveTexture(GL_TEXTURE0);
            unit_ = 0;
        }
        if (textureKnown_ && texture_ == name) return;
        glBindTexture(GL_TEXTURE_2D, name);
        texture_ = name;
        textureKnown_ = true;
    }
    // Before code that may bind a texture on the active unit: unit 0 is made active
    // first, so that whatever it binds lands where BindTexture0 looks.
    void ActivateUnit0() {
        if (unit_ == 0) return;
        glActiveTexture(GL_TEXTURE0);
        unit_ = 0;
    }

    // The uniforms of the program put in use with UseProgram, by location (-1, not in
    // the program: nothing).
    void Uniform1i(GLint loc, GLint v) {
        float f[1];
        std::memcpy(f, &v, sizeof(v));  // compared as bits, never as numbers
        if (Same(loc, f, 1)) return;
        glUniform1i(loc, v);
    }
    void Uniform1f(GLint loc, float v) {
        if (Same(loc, &v, 1)) return;
        glUniform1f(loc, v);
    }
    void Uniform2f(GLint loc, float x, float y) {
        const float v[2] = {x, y};
        if (Same(loc, v, 2)) return;
        glUniform2f(loc, x, y);
    }
    void Uniform3fv(GLint loc, const float* v) {
        if (Same(loc, v, 3)) return;
        glUniform3fv(loc, 1, v);
    }
    void UniformMatrix4fv(GLint loc, const float* m) {
        if (Same(loc, m, 16)) return;
        glUniformMatrix4fv(loc, 1, GL_FALSE, m);
    }

private:
    static constexpr GLenum kCaps[] = {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST,
                                       GL_POLYGON_OFFSET_FILL};
    static int Index(GLenum cap) {
        for (int i = 0; i < int(sizeof(kCaps) / sizeof(kCaps[0])); ++i)
            if (kCaps[i] == cap) return i;
        return -1;
    }
    // True when location `loc` already holds these n floats' bits; else remembers them
    // (the caller then sends them). Unknown locations and a full table always send.
    bool Same(GLint loc, const float* v, int n) {
        if (loc < 0) return true;  // GL ignores location -1 too
        if (!current_) return false;
        const size_t bytes = size_t(n) * sizeof(float);
        int& count = current_->count;
        for (int i = 0; i < count; ++i) {
            Uniform& u = current_->uniforms[i];
            if (u.loc != loc) continue;
            if (u.n == n && std::memcmp(u.v, v, bytes) == 0) return true;
            u.n = n;
            std::memcpy(u.v, v, bytes);
            return false;
        }
        if (count < kMaxUniforms) {
            Uniform& u = current_->uniforms[count++];
            u.loc = loc;
            u.n = n;
            std::memcpy(u.v, v, bytes);
        }
        return false;
    }

    static constexpr int kMaxUniforms = 24;
    struct Uniform {
        GLint loc = -1;
        int n = 0;
        float v[16] = {};
    };
    struct ProgramUniforms {
        GLuint id = 0;
        bool used = false;
        int count = 0;
        Uniform uniforms[kMaxUniforms];
    };

    signed char caps_[sizeof(kCaps) / sizeof(kCaps[0])] = {-1, -1, -1, -1, -1};
    signed char depthMask_ = -1;
    GLenum depthFunc_ = 0;
    GLenum blend_[4] = {};
    bool blendKnown_ = false;
    GLuint program_ = 0, vao_ = 0, array_ = 0, texture_ = 0;
    bool programKnown_ = false, vaoKnown_ = false, arrayKnown_ = false, textureKnown_ = false;
    int unit_ = -1;  // the active texture unit, -1 unknown
    ProgramUniforms programs_[4];
    ProgramUniforms* current_ = nullptr;  // the program in use's, if it has one
};

}  // namespace platform::gl
