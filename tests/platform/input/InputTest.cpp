// The input system's per-frame latch: what game code sees through Input::.
#include "TestEnv.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"

namespace {

using namespace platform;

// Events fed between frames wait in the input system until a frame latches them; game code then
// reads the result through the static Input functions. Tests therefore feed first, step, and look
// afterwards.
class InputTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Without this system in the scene the static Input functions answer with defaults.
        input = &scene->GetOrAddSystem<InputSystem>();
    }
    struct Seen {
        bool down, held, up;
        vec2 pos;
    };
    // Runs one frame and copies what Input reports during it, since the down and up edges are gone
    // after the next one.
    Seen Step() {
        Frames(1);
        return {Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
                Input::mousePosition()};
    }
    InputSystem* input = nullptr;
};

TEST_F(InputTest, PressHoldReleaseAreSeenInTheirOwnFrames) {
    input->FeedPointerDown(0, {10, 20});
    Seen a = Step();
    EXPECT_TRUE(a.down && a.held && !a.up);
    EXPECT_EQ(a.pos, vec2(10, 20));

    input->FeedPointerMove(0, {30, 40});
    Seen b = Step();
    EXPECT_TRUE(!b.down && b.held && !b.up);
    EXPECT_EQ(b.pos, vec2(30, 40));

    input->FeedPointerUp(0, {35, 45});
    Seen c = Step();
    // Held is already false in the frame that reports the release, so down and held go together
    // but up and held do not.
    EXPECT_TRUE(!c.down && !c.held && c.up);
    EXPECT_EQ(c.pos, vec2(35, 45));

    Seen d = Step();
    EXPECT_TRUE(!d.down && !d.held && !d.up);
    EXPECT_EQ(d.pos, vec2(35, 45)) << "the last position stays";
}

TEST_F(InputTest, ATapFedInOneGoSpreadsOverTwoFramesWithItsPositions) {
    // Press, drag and release all arrive between two frames (a fast tap).
    input->FeedPointerDown(0, {1, 1});
    // This position is never reported: the move and the release share the second frame, where the
    // later one, (3, 3), wins.
    input->FeedPointerMove(0, {2, 2});
    input->FeedPointerUp(0, {3, 3});
    input->FeedPointerDown(0, {50, 50});
    input->FeedPointerUp(0, {50, 50});
    // The initialisers run from left to right, so f1 to f5 are consecutive frames. A button
    // changes state at most once per frame here, so two taps need four frames and the fifth is
    // idle.
    Seen f1 = Step(), f2 = Step(), f3 = Step(), f4 = Step(), f5 = Step();
    EXPECT_TRUE(f1.down && !f1.up);
    // The press is seen where the finger went down; the move after it waits a frame
    // (seen at the moved position, a fast fling's press would pick what lies further on).
    EXPECT_EQ(f1.pos, vec2(1, 1));
    EXPECT_TRUE(f2.up && !f2.down);
    EXPECT_EQ(f2.pos, vec2(3, 3));
    EXPECT_TRUE(f3.down);
    EXPECT_EQ(f3.pos, vec2(50, 50));
    EXPECT_TRUE(f4.up);
    EXPECT_TRUE(!f5.down && !f5.held && !f5.up);
}

// Edges come from changes of state, not from events: a release while up and a press while down
// change nothing.
TEST_F(InputTest, RepeatedPressesAndStrayReleasesAreIgnored) {
    input->FeedPointerUp(0, {5, 5});  // never pressed
    Seen a = Step();
    EXPECT_FALSE(a.up || a.held);
    input->FeedPointerDown(0, {5, 5});
    Step();
    input->FeedPointerDown(0, {6, 6});  // already down
    Seen b = Step();
    EXPECT_FALSE(b.down);
    EXPECT_TRUE(b.held);
}

TEST_F(InputTest, KeysAndTextLastOneFrameAndLettersAreLowerCase) {
    input->FeedKey('c');
    input->FeedKey(Key::Return);
    // Text outside ASCII must come through whole, apart from the key events.
    input->FeedText("Жу");
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown('c'));
    EXPECT_TRUE(Input::GetKeyDown('C')) << "upper-case asks for the same key";
    EXPECT_TRUE(Input::GetKeyDown(Key::Return));
    EXPECT_FALSE(Input::GetKeyDown('d'));
    EXPECT_EQ(Input::inputString(), "Жу");
    Frames(1);
    EXPECT_FALSE(Input::GetKeyDown('c'));
    // The text is emptied each frame; otherwise a text field would type it again.
    EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputTest, ExtraFingersAreSeparatePointersAndTheGamepadFireEdgeIsOneFrame) {
    input->FeedPointerDown(0, {1, 1});
    input->FeedPointerDown(1, {100, 100});
    Frames(1);
    ASSERT_EQ(input->pointers().size(), 2u);
    EXPECT_EQ(input->pointers()[1].id, 1);
    EXPECT_TRUE(input->pointers()[1].down);
    input->FeedPointerUp(1, {100, 100});
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButton(0)) << "the primary pointer is unaffected";
    // A lifted pointer stays in the list for the frame that reports its release.
    EXPECT_TRUE(input->pointers()[1].up);

    GamepadState g;
    g.connected = true;
    g.leftStick = {0.5f, -0.5f};
    g.fire = true;
    input->FeedGamepad(g);
    Frames(1);
    EXPECT_TRUE(Input::gamepadConnected());
    EXPECT_EQ(Input::GetGamepadStick(GamepadStick::Left), vec2(0.5f, -0.5f));
    // The pad is fed as a whole state, not as events, so the edge has to come from comparing it
    // with the state before.
    EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::Fire));
    Frames(1);  // still held: no new press
    EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::Fire));
    EXPECT_FALSE(Input::GetGamepadButtonDown(GamepadButton::Fire));
}

// This scene never gets an InputSystem, so the queries must fall back to false and zero, even
// after a frame.
TEST(InputWithoutSystem, AnswersNothing) {
    platform::Scene scene;
    scene.Frame(1.f / 60);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetKeyDown('a'));
    EXPECT_EQ(Input::mousePosition(), vec2(0.f));
}

}  // namespace
