/*
 * Provides the base behaviour of game components: shared registry slots, delayed callbacks, debug
 * logs and a polled on-screen keyboard. Callbacks and keyboard polling run as scene tasks started
 * on the component itself. At shutdown OnApplicationQuit sets the flag that OnDestroy reads, so it
 * has to run first for OnDestroyNotQuitting to be skipped.
 */
#include "foundation/QVBehaviour.h"

#include "platform/core/Application.h"
#include "platform/core/Keyboard.h"
#include "platform/core/Log.h"

namespace Quavel {

using namespace platform;

// The slots are static and outlast any one component, so they are emptied here explicitly.
void QVBehaviour::ResetRegistry() {
    GAME.reset();
    DATAMANAGER.reset();
    RESOURCESMANAGER.reset();
    QVMANAGER.reset();
    PLAYER.reset();
    CAM.reset();
}

void QVBehaviour::Awake() {}

void QVBehaviour::OnApplicationQuit() {
    // An override must call this base method, as DataManager's does, or OnDestroy treats the
    // shutdown as an ordinary removal.
    isQuitting = true;
}

void QVBehaviour::OnDestroy() {
    if (!isQuitting) OnDestroyNotQuitting();
}

void QVBehaviour::Display() {
    node().SetActive(true);
}
void QVBehaviour::Hide() {
    node().SetActive(false);
}

TaskHandle QVBehaviour::InvokeCallback(float delay, std::function<void()> callback,
                                       bool unscaleTIme) {
    return scene().StartTask(*this, delay, std::move(callback),
                             unscaleTIme ? TimeKind::Real : TimeKind::Game);
}

TaskHandle QVBehaviour::InvokeCallbackRepeating(float delay, float repeatRate,
                                                std::function<void()> callback, bool unscaleTIme) {
    // A negative repeatRate is raised to 0 before it reaches the scene.
    return scene().StartTask(*this, delay, std::move(callback),
                             unscaleTIme ? TimeKind::Real : TimeKind::Game,
                             std::max(0.f, repeatRate));
}

float QVBehaviour::ScreenScaleW() {
    // A ratio to a width of 1248: a screen 624 wide gives 0.5.
    return float(Application::screenWidth()) / 1248.f;
}
float QVBehaviour::ScreenScaleH() {
    return float(Application::screenHeight()) / 2688.f;
}
bool QVBehaviour::IsTestBuild() {
    return Application::isTestBuild();
}

namespace {
// Installed by the hub in the current engine context.
struct ActiveLogsSource {
    int (*source)() = nullptr;
};
}  // namespace
int QVBehaviour::ActiveLogs() {
    auto* s = Engine::Current().Get<ActiveLogsSource>().source;
    // With no source installed the mask is 0, so bit tests such as the one in
    // AResourcesManager::DebugLog fail and nothing is written.
    return s ? s() : 0;
}
void QVBehaviour::SetActiveLogsSource(int (*source)()) {
    Engine::Current().Get<ActiveLogsSource>().source = source;
}

namespace {
void WriteDebug(LogLevel level, std::string_view message, const Object* context) {
    if (!Application::isTestBuild()) return;
    std::string tag;
    // A node lends its own name as the tag and a component its node's name. A null context fails
    // both casts and leaves the tag empty.
    if (auto* n = dynamic_cast<const Node*>(context))
        tag = n->name;
    else if (auto* c = dynamic_cast<const Component*>(context))
        tag = c->node().name;
    Log::Write(level, tag, message);
}
}  // namespace

void QVBehaviour::DebugLog(std::string_view m, const Object* c) {
    WriteDebug(LogLevel::Info, m, c);
}
void QVBehaviour::DebugLogWarning(std::string_view m, const Object* c) {
    WriteDebug(LogLevel::Warn, m, c);
}
void QVBehaviour::DebugLogError(std::string_view m, const Object* c) {
    WriteDebug(LogLevel::Error, m, c);
}

void QVBehaviour::OpenKeyboard(std::function<void(const std::string&)> action,
                               const std::string& text, int keyboardType, bool autocorrection,
                               bool multiline, bool secure, bool alert,
                               const std::string& textPlaceholder, int characterLimit) {
    // Stored in a member because the keyboard closes long after this call returns; a later call
    // replaces it.
    _keyboardAction = std::move(action);
    TouchScreenKeyboard::Options o;
    o.keyboardType = keyboardType;
    o.autocorrection = autocorrection;
    o.multiline = multiline;
    o.secure = secure;
    o.alert = alert;
    o.placeholder = textPlaceholder;
    o.characterLimit = characterLimit;
    _keyboard = TouchScreenKeyboard::Open(text, o);
    // Without a keyboard no poll starts, so the action is not called.
    if (!_keyboard) return;
    // Poll once a frame until the keyboard closes; only "done" hands the text over.
    scene().StartFrameTask(*this, [this]() {
        if (_keyboard && _keyboard->active()) return true;
        if (_keyboard && _keyboard->status() == TouchScreenKeyboard::Status::Done &&
            _keyboardAction)
            _keyboardAction(_keyboard->text());
        return false;
    });
}

}  // namespace Quavel
