#include "platform/core/Application.h"

#include "platform/core/SdlEvents.h"

namespace platform {
namespace {
struct AppState {
    std::string dataDir = ".";
    bool testBuild = false;
    bool headless = true;
    int width = 540;
    int height = 1170;
    bool quit = false;
    bool focused = true;
};
AppState& S() {
    static AppState s;
    return s;
}
}  // namespace

const std::string& Application::dataDir() {
    return S().dataDir;
}
void Application::SetDataDir(std::string dir) {
    S().dataDir = std::move(dir);
}
bool Application::isTestBuild() {
    return S().testBuild;
}
void Application::SetTestBuild(bool on) {
    S().testBuild = on;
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
    return S().quit;
}
void Application::ResetQuit() {
    S().quit = false;
}
bool Application::isFocused() {
    return S().focused;
}
void Application::SetFocused(bool f) {
    S().focused = f;
}

void Application::PumpEvents() {
    sdl::PumpEvents();
}

}  // namespace platform
