// Engine: the one context that owns the state of every engine system (and the game's
// registry slots), so nothing lives in process globals.
//
// The app makes one at start-up and keeps it for the whole run; a test makes its own
// per test (tests/TestEnv.h), so tests need no reset toggles: a new context starts
// every system from its defaults, and dropping it releases all of it.
//
// Each system keeps its state in a slot of the context's typed table:
// `Engine::Current().Get<AudioState>()` makes the system's state with its default
// constructor on first use and hands the same one back after. The types stay private
// to their systems (core sits below every other engine folder, so the context cannot
// name them; raylib's CORE struct and Godot's per-server singletons in one owner).
// Slots go in reverse order of creation when the context goes; a slot asked for while
// the context is being torn down is made anew and goes in the same teardown.
//
// The free functions and static APIs of the systems (Random::Range, Log::Info,
// Prefs::Current, ...) stay as they were: they forward to the current context.
//
// The current context is the newest live one. Code that runs with none made (a tool, a
// benchmark, a test outside the fixtures) gets a fallback context that lives for the
// whole process.
//
// Not here on purpose: the scene objects' handle table (platform/scene/Object.h) is
// process-wide, so a handle kept across two contexts can never read another context's
// object; and the quit signal flag (Application.cpp), all that a signal handler may write.
#pragma once

#include <cstddef>
#include <vector>

namespace platform {

// What the app decides at start-up and a test may choose for its own context.
struct EngineSettings {
    // A test build (--dev): the base's debug logging is on and developer keys work.
    bool testBuild = false;
};

class Engine {
public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The newest live context, or the process's fallback one when none was made.
    static Engine& Current();

    EngineSettings& settings() { return settings_; }
    const EngineSettings& settings() const { return settings_; }

    // The context's state of type T, made (T{}) on first use.
    template <class T>
    T& Get() {
        const size_t i = TypeIndex<T>();
        if (i < slots_.size() && slots_[i].object) return *static_cast<T*>(slots_[i].object);
        return *static_cast<T*>(Make(
            i, [] { return static_cast<void*>(new T()); },
            [](void* p) { delete static_cast<T*>(p); }));
    }
    // The context's state of type T, or null when nothing asked for it yet.
    template <class T>
    T* Find() const {
        const size_t i = TypeIndex<T>();
        return i < slots_.size() ? static_cast<T*>(slots_[i].object) : nullptr;
    }

private:
    struct FallbackTag {};
    explicit Engine(FallbackTag);

    struct Slot {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    void* Make(size_t index, void* (*make)(), void (*destroy)(void*));
    void DestroySlots();

    // A small number per state type, the same in every context (types are numbered in
    // the order they are first asked for in the process).
    static size_t NextTypeIndex();
    template <class T>
    static size_t TypeIndex() {
        static const size_t index = NextTypeIndex();
        return index;
    }

    EngineSettings settings_;
    std::vector<Slot> slots_;      // by type index
    std::vector<size_t> created_;  // type indexes in creation order
    bool live_ = false;            // in the list of live contexts
};

}  // namespace platform
