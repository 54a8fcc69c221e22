#include "platform/core/Application.h"

#include "platform/core/Engine.h"

#ifndef __EMSCRIPTEN__
#include "platform/core/SdlEvents.h"
#endif

#include <csignal>

namespace platform {
namespace {
struct AppState {
    std::string dataDir = ".";
    bool headless = true;
    int width = 540;
    int height = 1170;
    bool quit = false;
    bool focused = true;
};
AppState& S() {
    return Engine::Current().Get<AppState>();
}

// The one flag outside the context: a signal handler may only write a sig_atomic_t.
volatile std::sig_atomic_t g_quitSignal = 0;

extern "C" void OnQuitSignal(int signal) {
    g_quitSignal = signal;  // all a handler may safely do; the main loop reads it
}
}  // namespace

void Application::CatchQuitSignals() {
    // Before SDL's event loop starts: it would otherwise turn these signals into a quit
    // event that only the window backend reads.
#ifndef __EMSCRIPTEN__
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
#endif
    struct sigaction sa {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;  // the second one is not caught: it ends the process
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

int Application::quitSignal() {
    return g_quitSignal;
}

const std::string& Application::dataDir() {
    return S().dataDir;
}
void Application::SetDataDir(std::string dir) {
    S().dataDir = std::move(dir);
}
bool Application::isTestBuild() {
    return Engine::Current().settings().testBuild;
}
bool Application::isHeadless() {
    return S().headless;
}
void Application::SetHeadless(bool on) {
    S().headless = on;
}
int Application::screenWidth() {
    return S().width;
}
int Application::screenHeight() {
    return S().height;
}
void Application::SetScreenSize(int w, int h) {
    S().width = w;
    S().height = h;
}
void Application::Quit() {
    S().quit = true;
}
bool Application::quitRequested() {
    return S().quit || g_quitSignal != 0;
}
void Application::ResetQuit() {
    S().quit = false;
    g_quitSignal = 0;
}
bool Application::isFocused() {
    return S().focused;
}
void Application::SetFocused(bool f) {
    S().focused = f;
}

#ifndef __EMSCRIPTEN__
// The page's own, which hands the page back to the browser until the next animation
// frame, is in platform/browser/Page.cpp.
void Application::PumpEvents() {
    sdl::PumpEvents();
}
#endif

}  // namespace platform
