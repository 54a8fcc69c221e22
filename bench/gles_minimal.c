/* The yardstick for the game's start-up and memory: the least a program must do to
 * show one frame the way the game does headless. SDL's offscreen video driver, an
 * OpenGL ES 3.0 context, one 540 x 1170 framebuffer with 4 x multisampled colour and
 * depth-stencil plus its resolve target, one shader program, one triangle, the
 * resolve, and the picture read back; then it quits.
 *
 *   SDL_VIDEODRIVER=offscreen /usr/bin/time -v build/release/bench_gles_minimal
 *
 * scripts/bench compares the game's cold start and peak memory with this. */
#include <GLES3/gl3.h>
#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>

/* The multisampled buffers and the resolve target share these sizes, because a multisample resolve
   needs matching rectangles. At 4 bytes a pixel, 540 x 1170 is 2,527,200 bytes for one sample, so
   four samples take 10,108,800 bytes each for colour and for depth-stencil, before any driver
   padding or compression. */
enum { kWidth = 540, kHeight = 1170, kSamples = 4 };

static const char* kVertex =
    "#version 300 es\n"
    "layout(location = 0) in vec2 aPos;\n"
    "void main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n";
static const char* kFragment =
    "#version 300 es\n"
    "precision mediump float;\n"
    "out vec4 oColor;\n"
    "void main() { oColor = vec4(0.9, 0.4, 0.1, 1.0); }\n";

/* Does not look at the compile status: a shader that failed to compile makes the program's link
   fail, and main checks that. */
static GLuint Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, NULL);
    glCompileShader(s);
    return s;
}

int main(void) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "gles_minimal: %s\n", SDL_GetError());
        return 1;
    }
    /* These attributes must be set before the window is created, since SDL uses them to choose its
       pixel format and context. */
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    /* The window needs no depth of its own; depth testing uses the framebuffer's renderbuffer. */
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_Window* w = SDL_CreateWindow("gles_minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    /* A failed window leaves the context null too, so one check covers both failures. */
    SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : NULL;
    if (!ctx) {
        fprintf(stderr, "gles_minimal: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(w, ctx);

    GLuint fbo, color, depth, resolveFbo, resolveColor;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    /* Colour and depth-stencil must have the same sample count, or the framebuffer is incomplete. */
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, kSamples, GL_RGBA8, kWidth, kHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, kSamples, GL_DEPTH24_STENCIL8, kWidth,
                                     kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    /* glReadPixels cannot read a multisampled framebuffer, so a single-sampled one receives the
       resolved picture. */
    glGenFramebuffers(1, &resolveFbo);
    glGenRenderbuffers(1, &resolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);

    GLuint prog = glCreateProgram();
    glAttachShader(prog, Compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(prog, Compile(GL_FRAGMENT_SHADER, kFragment));
    glLinkProgram(prog);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        fprintf(stderr, "gles_minimal: the shader program does not link\n");
        return 1;
    }
    const float tri[] = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
    GLuint vao, vbo;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    /* Bound before the attribute setup, because the vertex array records that state. */
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, NULL);

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.6f, 0.85f, 0.5f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    /* The triangle's z of 0 maps to depth 0.5, which passes the default less-than test against the
       cleared 1.0. */
    glEnable(GL_DEPTH_TEST);
    glUseProgram(prog);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    unsigned char* px = malloc((size_t)kWidth * kHeight * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
    /* Waits until the drawing is finished, so the run includes the rendering itself. RGBA rows are
       multiples of 4 bytes, so the default pack alignment adds no padding. */
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px);
    /* Red byte of the middle pixel: (585 * 540 + 270) * 4 = 1,264,680. The triangle covers this
       point, so the value comes from the fragment colour's 0.9, about 230, and not from the clear
       colour. */
    const int centre = px[((size_t)(kHeight / 2) * kWidth + kWidth / 2) * 4];
    free(px);

    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(w);
    SDL_Quit();
    printf("gles_minimal: drew one %dx%d frame (centre red %d)\n", kWidth, kHeight, centre);
    return 0;
}
