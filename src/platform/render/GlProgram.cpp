/*
 * Compiles a vertex and a fragment shader and links them into one program, deleting what it made
 * when a step fails, so a failed call leaves the caller nothing to free.
 */
#include "platform/render/GlProgram.h"

#include <GLES3/gl3.h>

namespace platform::gl {
namespace {

GLuint Compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A longer message is cut to 2047 characters and its terminating null.
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Still attached, the shaders are only marked for deletion here; GL frees them along with the
    // program, so neither return below has to.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace platform::gl
