// QVBehaviour: the base of every game component.
//
// It carries the registry of the game's single instances (GAME, DATAMANAGER,
// RESOURCESMANAGER, QVMANAGER, PLAYER, CAM: non-owning, filled in creation steps, kept
// in the current engine context, so every context starts with them empty), the
// destruction hook that is skipped while quitting, Display/Hide,
// delayed and repeating callbacks on game or real time, the test-build logs, the
// screen scale ratios against the 1248 × 2688 reference layout and the on-screen
// keyboard.
#pragma once

#include "platform/core/Engine.h"
#include "platform/scene/Scene.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {
class TouchScreenKeyboard;  // platform/core/Keyboard.h, needed only by OpenKeyboard's body
}

namespace Quavel {

class Game;
class DataManager;
class ResourcesManager;
class Player;
class Cam;

}  // namespace Quavel

namespace Quavel::GameUtils {
class QVManager;
}

namespace Quavel {

using platform::Ref;

// One slot of the game's registry: a handle kept in the current engine context (each
// slot type is a cell of the context's typed table), so every context, the app's or a
// test's, starts with the slots empty. Reads and writes as the Ref<T> it holds; the
// slot object itself holds nothing. `Tag` tells apart two slots of one type.
template <class T, class Tag = void>
class RegistrySlot {
public:
    Ref<T>& ref() const { return platform::Engine::Current().Get<Cell>().ref; }
    T* get() const { return ref().get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return bool(ref()); }
    operator Ref<T>() const { return ref(); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<T*, U*>>>
    operator Ref<U>() const {
        return Ref<U>(ref());
    }
    platform::Object* object() const { return ref().object(); }
    platform::ObjectHandle handle() const { return ref().handle(); }
    const RegistrySlot& operator=(const Ref<T>& r) const {
        ref() = r;
        return *this;
    }
    bool operator==(std::nullptr_t) const { return ref() == nullptr; }
    bool operator!=(std::nullptr_t) const { return ref() != nullptr; }
    bool operator==(const T* p) const { return ref() == p; }
    bool operator!=(const T* p) const { return ref() != p; }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return ref() == o;
    }
    template <class U>
    bool operator!=(const Ref<U>& o) const {
        return ref() != o;
    }
    void reset() const { ref().reset(); }

private:
    struct Cell {
        Ref<T> ref;
    };
};

class QVBehaviour : public platform::Component {
public:
    // --- the registry (one set per engine context) ---
    static constexpr RegistrySlot<Game> GAME{};
    static constexpr RegistrySlot<DataManager> DATAMANAGER{};
    static constexpr RegistrySlot<ResourcesManager> RESOURCESMANAGER{};
    static constexpr RegistrySlot<GameUtils::QVManager> QVMANAGER{};
    static constexpr RegistrySlot<Player> PLAYER{};
    static constexpr RegistrySlot<Cam> CAM{};
    // Empties every slot of the current context (the game scene starts from none).
    static void ResetRegistry();

    // Instance mirrors of the registry; writing stores into the slot, except qvManager.
    // (Setters are templates so this header needs only the forward declarations.)
    Game* game() const { return GAME.get(); }
    template <class T = Game>
    void set_game(T* g) {
        GAME = g;
    }
    DataManager* dataManager() const { return DATAMANAGER.get(); }
    template <class T = DataManager>
    void set_dataManager(T* d) {
        DATAMANAGER = d;
    }
    ResourcesManager* resourcesManager() const { return RESOURCESMANAGER.get(); }
    template <class T = ResourcesManager>
    void set_resourcesManager(T* r) {
        RESOURCESMANAGER = r;
    }
    GameUtils::QVManager* qvManager() const { return QVMANAGER.get(); }
    void set_qvManager(GameUtils::QVManager*) {}  // the hub's slot is the hub's own
    Player* player() const { return PLAYER.get(); }
    template <class T = Player>
    void set_player(T* p) {
        PLAYER = p;
    }
    Cam* cam() const { return CAM.get(); }
    template <class T = Cam>
    void set_cam(T* c) {
        CAM = c;
    }

    bool isQuitting = false;

    // creation step (the hub stores itself in QVMANAGER in its own creation step, so
    // the base needs nothing from the services)
    void Awake() override;
    // quit step
    void OnApplicationQuit() override;
    // destruction step: OnDestroyNotQuitting unless quitting
    void OnDestroy() override;
    virtual void OnDestroyNotQuitting() {}
    virtual void Display();
    virtual void Hide();

    // Runs callback once after `delay` seconds (real time when unscaleTIme), never
    // inside this call; stops with this component's node (deactivated or destroyed).
    platform::TaskHandle InvokeCallback(float delay, std::function<void()> callback,
                                        bool unscaleTIme = false);
    platform::TaskHandle InvokeCallbackRepeating(float delay, float repeatRate,
                                                 std::function<void()> callback,
                                                 bool unscaleTIme = false);

    static float ScreenScaleW();
    static float ScreenScaleH();
    static bool IsTestBuild();
    // The active log categories of the services (a bit set; 0 while no hub is alive).
    // The hub installs where they are read from, so the base never includes it.
    static int ActiveLogs();
    static void SetActiveLogsSource(int (*source)());

    // Engine log at info / warning / error, only in test builds.
    static void DebugLog(std::string_view message, const platform::Object* context = nullptr);
    static void DebugLogWarning(std::string_view message,
                                const platform::Object* context = nullptr);
    static void DebugLogError(std::string_view message, const platform::Object* context = nullptr);

    void OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text,
                      int keyboardType = 0, bool autocorrection = true, bool multiline = false,
                      bool secure = false, bool alert = false,
                      const std::string& textPlaceholder = "", int characterLimit = 0);

protected:
    std::shared_ptr<platform::TouchScreenKeyboard> _keyboard;
    std::function<void(const std::string&)> _keyboardAction;
};

}  // namespace Quavel
