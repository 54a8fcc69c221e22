// Live input from SDL events: mouse and touch become the primary pointer with y up,
// keys and text are read, and SDL's mouse copies of touches are not counted twice.
#include "TestEnv.h"
#include "platform/core/SdlEvents.h"
#include "platform/input/LiveInput.h"

#include <SDL.h>

namespace {

using namespace platform;

// Fixture that feeds hand-made SDL events through SDL's own queue into a scene whose InputSystem
// reads a LiveInput source. Tests queue events with Mouse, Finger or Push, call Step, then read
// Input.
class LiveInputTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Expected positions derive from this size: window row 170 becomes 1170 - 170 = 1000.
        Application::SetScreenSize(540, 1170);
        input = &scene->GetOrAddSystem<InputSystem>();
        input->SetSource(std::make_unique<LiveInput>());
    }
    void TearDown() override {
        // Must come before SceneTest::TearDown, because input points at a system held by the
        // scene. The SDL event subsystem is closed last.
        input->SetSource(nullptr);
        SceneTest::TearDown();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    void Push(SDL_Event e) { SDL_PushEvent(&e); }
    // The default `which` stands for a real mouse; passing SDL_TOUCH_MOUSEID marks the event as
    // SDL's copy of a touch.
    void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    // SDL gives finger positions as fractions of the window with y down, so 0.25 is a quarter of
    // the way from the top.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    // Pumps before the frame, so the queued events are there when that frame's input is read.
    void Step() {
        sdl::PumpEvents();
        Frames(1);
    }
    InputSystem* input = nullptr;
};

TEST_F(LiveInputTest, MouseAndKeysArriveWithYUp) {
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 170);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_c;
    Push(k);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::snprintf(t.text.text, sizeof t.text.text, "%s", "ñ");
    Push(t);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), vec2(100, 1000)) << "window rows run down, screen y runs up";
    EXPECT_TRUE(Input::GetKeyDown('c'));
    EXPECT_EQ(Input::inputString(), "ñ");
    Mouse(SDL_MOUSEBUTTONUP, 100, 170);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(LiveInputTest, TheFirstFingerIsThePrimaryPointerAndMouseCopiesAreIgnored) {
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    Mouse(SDL_MOUSEBUTTONDOWN, 270, 292, SDL_TOUCH_MOUSEID);  // SDL's copy of the touch
    Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // x is 0.5 * 540 = 270 and y is (1 - 0.25) * 1170 = 877.5; the mouse copy's rounded row 292
    // would give 878 instead.
    EXPECT_EQ(Input::mousePosition(), vec2(270, 1170 * 0.75f));
    // Two fingers and one mouse copy were queued, so a third pointer here would mean the copy was
    // counted.
    ASSERT_EQ(input->pointers().size(), 2u);
    // The second finger at (0.9, 0.9) gives 0.9 * 540 = 486 and 0.1 * 1170 = 117.
    EXPECT_NEAR(input->pointers()[1].position.x, 486, 1e-3);
    EXPECT_NEAR(input->pointers()[1].position.y, 117, 1e-3);
    Finger(SDL_FINGERUP, 8, 0.9f, 0.9f);
    Mouse(SDL_MOUSEBUTTONUP, 270, 292, SDL_TOUCH_MOUSEID);
    Step();
    EXPECT_TRUE(Input::GetMouseButton(0)) << "the second finger lifting leaves the first down";
    Finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

}  // namespace

// The desktop's full-screen shortcuts arrive as one key, Key::Fullscreen; Enter alone
// stays Enter, and the back keys (Esc, a phone's back button) are Escape.
TEST_F(LiveInputTest, FullScreenShortcutsAndBackKeys) {
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        int key;
    } cases[] = {
        {SDLK_F11, KMOD_NONE, Key::Fullscreen},      {SDLK_RETURN, KMOD_LALT, Key::Fullscreen},
        {SDLK_KP_ENTER, KMOD_RALT, Key::Fullscreen}, {SDLK_RETURN, KMOD_NONE, Key::Return},
        {SDLK_ESCAPE, KMOD_NONE, Key::Escape},       {SDLK_AC_BACK, KMOD_NONE, Key::Escape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym) + std::string(c.mod ? " with Alt" : ""));
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.keysym.sym = c.sym;
        k.key.keysym.mod = c.mod;
        Push(k);
        Step();
        EXPECT_TRUE(Input::GetKeyDown(c.key));
        // Alt with Enter must not also be seen as Return, or a full-screen toggle would confirm
        // something as well.
        EXPECT_EQ(Input::GetKeyDown(Key::Return), c.key == Key::Return);
        // A frame without events separates the cases. No key-up is pushed, yet the first three
        // cases, which share Key::Fullscreen, must each read as a new press.
        Step();
    }
}
