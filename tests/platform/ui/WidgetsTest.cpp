// Widgets under the pointer: buttons, blocking images, toggles, text fields and the
// on-screen joystick, and the geometry of image fills.
#include "UITestEnv.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>
#include "platform/core/Keyboard.h"

namespace {

using namespace platform;
using namespace platform::ui;

// Feeds pointer, key, text and gamepad events into a small scene and checks how the widgets
// respond, which widget a press reaches and which area a partly filled image covers. SetUp adds
// one canvas to the scene made by the base fixture, and the tests build their widgets on it. Most
// tests feed input, run a frame with Frames(1) and then look at the widget's state or at counters
// raised by its events; direct calls such as Press() or Hold() are mostly checked at once. Pointer
// positions are screen pixels while RectDef sizes are canvas units, so offsets from a centre are
// multiplied by the canvas's scaleFactor().
class WidgetsTest : public tftest::UITest {
protected:
    void SetUp() override {
        // The base goes first: it sets up the scene that CreateCanvas needs, and the ui and input
        // pointers the tests use.
        UITest::SetUp();
        canvas = CreateCanvas(*scene, "Canvas");
    }
    Node* canvas = nullptr;
};

TEST_F(WidgetsTest, AButtonClicksOnPressAndReleaseOverIt) {
    Button* b = CreateButton(canvas, "Play", RectDef::At({0.5f, 0.5f}, {400, 160}), "PLAY");
    int clicks = 0, downs = 0;
    b->onClick.Subscribe([&] { ++clicks; });
    b->onPointerDown.Subscribe([&] { ++downs; });
    Frames(1);
    const vec2 c = CentreOf(&b->node());

    input->FeedPointerDown(0, c);
    // The press and the release get a frame each, so the state between them can be checked: one
    // pointer-down event, no click yet.
    Frames(1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicks, 0) << "a click needs the release";
    EXPECT_TRUE(b->isPressed());
    input->FeedPointerUp(0, c);
    Frames(1);
    EXPECT_EQ(clicks, 1);

    // Pressed, slid off and released elsewhere: no click.
    input->FeedPointerDown(0, c);
    Frames(1);
    // Pixel (5, 5) is in a corner of the 540 x 1170 screen, far from the centred button.
    input->FeedPointerMove(0, {5, 5});
    Frames(1);
    EXPECT_FALSE(b->isPressed()) << "the pressed look goes when the pointer leaves";
    input->FeedPointerUp(0, {5, 5});
    Frames(1);
    EXPECT_EQ(clicks, 1);

    // The label (a text) does not steal the press from its button.
    auto hits = UI::RaycastAll(c);
    // Stops the test here when nothing was hit, since front() on an empty list is undefined.
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().node.get(), &b->node());
    EXPECT_EQ(hits.front().layer, 5);

    // Not interactable: nothing, and Press() refuses too.
    b->interactable = false;
    Tap(c);
    // Press() reports whether the press was taken. It raises onClick without any pointer, so the
    // count goes from 1 to 2 only on the second call, once the button is interactable again.
    EXPECT_FALSE(b->Press());
    EXPECT_EQ(clicks, 1);
    b->interactable = true;
    EXPECT_TRUE(b->Press());
    EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetsTest, AnImageOverAButtonBlocksItUnlessItIsNotARaycastTarget) {
    Button* b = CreateButton(canvas, "Play", RectDef::At({0.5f, 0.5f}, {400, 160}), "PLAY");
    int clicks = 0;
    b->onClick.Subscribe([&] { ++clicks; });
    // Created after the button on the same canvas, so it lies above it. It is half transparent and
    // still blocks: opacity does not decide what a press reaches.
    Image* cover = CreateImage(canvas, "Cover", RectDef::Stretch(), nullptr, vec4(0, 0, 0, 0.5f));
    Frames(1);
    const vec2 c = CentreOf(&b->node());

    auto hits = UI::RaycastAll(c);
    // Two hits, not three: the button's label adds no entry of its own.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].node.get(), &cover->node()) << "topmost first";
    EXPECT_EQ(hits[1].node.get(), &b->node());
    EXPECT_TRUE(UI::IsPointerOverUI(c));
    EXPECT_FALSE(UI::IsPointerOverUI(c, 1u << 3)) << "layer mask without layer 5";

    Tap(c);
    EXPECT_EQ(clicks, 0);

    // The clicks counter runs on through the test, so each step expects either one more than
    // before or the same number. Here it goes from 0 to 1.
    cover->raycastTarget = false;
    Tap(c);
    EXPECT_EQ(clicks, 1);

    cover->raycastTarget = true;
    cover->node().SetActive(false);
    Tap(c);
    EXPECT_EQ(clicks, 2) << "an inactive image blocks nothing";

    // A canvas group that does not block lets presses through; one that is not
    // interactable turns its buttons off.
    cover->node().SetActive(true);
    cover->node().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Tap(c);
    EXPECT_EQ(clicks, 3);
    // The button's own interactable flag is still true; the group on its node is enough to stop
    // the click, so the count stays at 3.
    b->node().AddComponent<CanvasGroup>()->interactable = false;
    Tap(c);
    EXPECT_EQ(clicks, 3);
}

TEST_F(WidgetsTest, ARotatedOrShrunkWidgetIsHitWhereItIsDrawn) {
    Image* img = CreateImage(canvas, "Bar", RectDef::At({0.5f, 0.5f}, {600, 100}));
    Frames(1);
    const vec2 c = CentreOf(&img->node());
    const float k = canvas->GetComponent<Canvas>()->scaleFactor();
    // The bar reaches 300 units to each side of its centre and 50 up and down. A probe 250 units
    // to the right is therefore inside and one 250 units above is outside; after the quarter turn
    // the two change places.
    const vec2 right = c + vec2(250 * k, 0), above = c + vec2(0, 250 * k);
    EXPECT_FALSE(UI::RaycastAll(right).empty());
    EXPECT_TRUE(UI::RaycastAll(above).empty());
    img->node().SetLocalEulerAngles({0, 0, 90});
    EXPECT_TRUE(UI::RaycastAll(right).empty());
    EXPECT_FALSE(UI::RaycastAll(above).empty());
    // A zero scale has no inverse, so a hit test that maps the point back into the widget must
    // cope with that. The centre was taken earlier and is still a valid screen point.
    img->node().SetLocalScale(vec3(0.f));
    EXPECT_TRUE(UI::RaycastAll(c).empty()) << "scaled to nothing: no hit, no crash";
}

// Which canvases are roots is remembered between frames: moving a canvas under another,
// out again, or switching canvases off must still walk each widget once, where it is.
TEST_F(WidgetsTest, ACanvasMovedUnderAnotherOrOutOfItIsWalkedOnceWhereverItHangs) {
    Node* popup = CreateCanvas(*scene, "Popup", 5);
    Button* b = CreateButton(popup, "Ok", RectDef::At({0.5f, 0.5f}, {400, 160}), "OK");
    // Counts the hits on this button alone, so 2 would mean its canvas was walked twice, once as a
    // root and once as a child. The frame lets the change take effect, and the centre is asked for
    // again because moving the canvas can move the button. ScreenPointOf must give a point even in
    // the steps where a canvas is off, as CentreOf dereferences its result.
    auto hitsOnButton = [&] {
        Frames(1);
        int n = 0;
        for (auto& h : UI::RaycastAll(CentreOf(&b->node()))) n += h.node.get() == &b->node();
        return n;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        int hits;
    };
    // The steps build on each other and their order matters: each starts from the state the last
    // one left. For example, "moved out again" expects 1 while the other canvas is still off,
    // because the popup no longer hangs under it.
    const Step steps[] = {
        {"a root of its own", [] {}, 1},
        {"moved under the other canvas", [&] { popup->SetParent(canvas, false); }, 1},
        {"moved out", [&] { popup->SetParent(nullptr, false); }, 1},
        {"moved under it again", [&] { popup->SetParent(canvas, false); }, 1},
        {"the other canvas switched off", [&] { canvas->SetActive(false); }, 0},
        {"moved out again", [&] { popup->SetParent(nullptr, false); }, 1},
        {"the other canvas back on", [&] { canvas->SetActive(true); }, 1},
        {"its own canvas switched off", [&] { popup->GetComponent<Canvas>()->SetEnabled(false); },
         0},
        {"and on", [&] { popup->GetComponent<Canvas>()->SetEnabled(true); }, 1},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.act();
        EXPECT_EQ(hitsOnButton(), st.hits);
    }
}

TEST_F(WidgetsTest, ToggleFlipsOnClickAndShowsItsCheckMarkOnlyWhileOn) {
    Toggle* t =
        CreateToggle(canvas, "Analytics", RectDef::At({0.5f, 0.5f}, {600, 100}), "Analytics");
    std::vector<bool> seen;
    t->onValueChanged.Subscribe([&](bool on) { seen.push_back(on); });
    Frames(1);
    Node* check = t->node().Find("Background/Checkmark");
    // The next lines dereference the node, so a renamed child must end the test here.
    ASSERT_TRUE(check);
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(check->activeSelf());
    Tap(CentreOf(&t->node()));
    EXPECT_FALSE(t->isOn());
    EXPECT_FALSE(check->activeSelf());
    t->SetIsOn(true);
    t->SetIsOnWithoutNotify(false);
    // Two events for three changes: the tap gives false, SetIsOn gives true and
    // SetIsOnWithoutNotify gives none.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(WidgetsTest, TextFieldTypesThroughTheKeyboardWithItsLimitAndEvents) {
    InputField* f =
        CreateInputField(canvas, "Name", RectDef::At({0.5f, 0.5f}, {700, 120}), "Name", 6);
    Button* other = CreateButton(canvas, "Other", RectDef::At({0.5f, 0.2f}, {300, 120}), "X");
    std::vector<std::string> changes, ends;
    f->onValueChanged.Subscribe([&](const std::string& s) { changes.push_back(s); });
    f->onEndEdit.Subscribe([&](const std::string& s) { ends.push_back(s); });
    // Setting the text from code also raises onValueChanged, with the text already cut; it is the
    // first entry in changes below.
    f->SetText("Player123");
    EXPECT_EQ(f->text(), "Player") << "cut to the character limit";
    Frames(1);

    Tap(CentreOf(&f->node()));
    ASSERT_TRUE(f->isFocused());
    ASSERT_TRUE(TouchScreenKeyboard::Current());
    // The caret is only in the text shown; text() and the events never contain it.
    EXPECT_EQ(f->textComponent->text, "Player|") << "a caret while editing";
    input->FeedKey(Key::Backspace);
    input->FeedKey(Key::Backspace);
    // Both backspaces are handled in this one frame and give one change, "Play", with no "Playe"
    // in between.
    Frames(1);
    input->FeedText("Жё東京X");  // only two more fit
    Frames(1);
    // The limit counts characters, not bytes: "Play" leaves room for two of the six, and the two
    // Cyrillic letters fit although they take four bytes in UTF-8.
    EXPECT_EQ(f->text(), "PlayЖё");
    input->FeedKey(Key::Return);
    Frames(1);
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(changes, (std::vector<std::string>{"Player", "Play", "PlayЖё"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"PlayЖё"}));

    // Editing ends when the player presses elsewhere; clearing shows the placeholder.
    Tap(CentreOf(&f->node()));
    // Six key presses clear "PlayЖё", so one backspace removes a whole character, not one byte of
    // it.
    for (int i = 0; i < 6; ++i) input->FeedKey(Key::Backspace);
    Frames(1);
    EXPECT_EQ(f->text(), "");
    Tap(CentreOf(&other->node()));
    EXPECT_FALSE(f->isFocused());
    // Leaving the field by pressing elsewhere raises onEndEdit too, even when the text is empty.
    EXPECT_EQ(ends.back(), "");
    EXPECT_TRUE(f->placeholder->node().activeSelf());
}

// The page's touch handler focuses its input where a tap would open a field (a phone
// shows its keyboard only then): a field counts only where a tap reaches it.
TEST_F(WidgetsTest, TapAreasAreTheFieldsATapWouldOpen) {
    InputField* f = CreateInputField(canvas, "Name", RectDef::At({0.5f, 0.5f}, {700, 120}));
    Image* cover = CreateImage(canvas, "Popup", RectDef::Stretch(), nullptr, vec4(0, 0, 0, 0.5f));
    const auto areas = [] { return TouchScreenKeyboard::TapAreas(); };
    struct Case {
        const char* what;
        bool covered, interactable, focused, shown;
    };
    // The first case is the only one with an area; each of the others changes one condition, and
    // that alone must take the area away.
    for (const Case& c : {Case{"open to a tap", false, true, false, true},
                          Case{"under a popup", true, true, false, false},
                          Case{"not interactable", false, false, false, false},
                          Case{"editing already", false, true, true, false}}) {
        SCOPED_TRACE(c.what);
        cover->node().SetActive(c.covered);
        f->interactable = c.interactable;
        if (c.focused) f->ActivateInputField();
        Frames(1);
        if (!c.shown) {
            EXPECT_TRUE(areas().empty());
        } else {
            // Must hold before the first element is read below.
            ASSERT_EQ(areas().size(), 1u);
            const vec2 centre = CentreOf(&f->node());
            // Copied, because areas() returns a new list that is gone at the end of the statement.
            const auto a = areas()[0];
            EXPECT_TRUE(a.Contains(centre.x, centre.y));
            EXPECT_FALSE(a.Contains(centre.x, centre.y + 200.f)) << "only the field, not its row";
        }
        // Focus is the one state the next case does not set for itself, so it is dropped here.
        f->DeactivateInputField();
    }
}

TEST_F(WidgetsTest, AKeyboardOpenedFromCodeGetsAPanelWithADoneButton) {
    TouchScreenKeyboard::Options o;
    o.placeholder = "Your name";
    // The initial text is empty, so the panel shows the placeholder until something is typed.
    auto kb = TouchScreenKeyboard::Open("", o);
    Frames(1);
    Node* panel = scene->Find("OnScreenKeyboard");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->activeInHierarchy());
    EXPECT_EQ(scene->Find("KeyboardText")->GetComponent<Text>()->text, "Your name");
    input->FeedText("Ace");
    Frames(1);
    EXPECT_EQ(kb->text(), "Ace");
    EXPECT_EQ(scene->Find("KeyboardText")->GetComponent<Text>()->text, "Ace|");
    // The tap already closes the keyboard, as the status shows; the panel is checked one frame
    // later. The node is hidden, not destroyed, so the panel pointer can be used again below.
    Tap(CentreOf(scene->Find("KeyboardDone")));
    EXPECT_EQ(kb->status(), TouchScreenKeyboard::Status::Done);
    Frames(1);
    EXPECT_FALSE(panel->activeSelf()) << "hidden once the keyboard is closed";

    // A text field shows its own text: no panel while it is edited.
    InputField* f = CreateInputField(canvas, "Name", RectDef::At({0.5f, 0.5f}, {700, 120}));
    Frames(1);
    f->ActivateInputField();
    Frames(1);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(WidgetsTest, JoystickDirectionIsBoundedAndZeroWhileUntouched) {
    Joystick* j = CreateJoystick(canvas, "MoveStick", RectDef::At({0.25f, 0.2f}, {400, 400}));
    Frames(1);
    const vec2 c = CentreOf(&j->node());
    // Half of the 400-unit background, turned into pixels because pointer positions are pixels.
    const float r = 200 * canvas->GetComponent<Canvas>()->scaleFactor();  // radius in pixels
    EXPECT_EQ(j->Direction(), vec2(0.f));

    struct Case {
        vec2 offset;  // in radii
        vec2 want;
    };
    // Offsets inside the circle come out unchanged; longer ones keep their direction and are cut
    // to length 1. (2, 2) has length 2.83 and becomes (0.707, 0.707), while (-0.6, 0.8) has length
    // exactly 1 and stays as it is.
    for (Case cs :
         {Case{{0.5f, 0}, {0.5f, 0}}, Case{{0, -0.25f}, {0, -0.25f}}, Case{{3, 0}, {1, 0}},
          Case{{2, 2}, {0.70710678f, 0.70710678f}}, Case{{-0.6f, 0.8f}, {-0.6f, 0.8f}}}) {
        SCOPED_TRACE(testing::Message() << cs.offset.x << "," << cs.offset.y);
        input->FeedPointerDown(0, c);
        Frames(1);
        input->FeedPointerMove(0, c + cs.offset * r);
        Frames(1);
        vec2 d = j->Direction();
        EXPECT_NEAR(d.x, cs.want.x, 1e-3);
        EXPECT_NEAR(d.y, cs.want.y, 1e-3);
        EXPECT_LE(glm::length(d), 1.f + 1e-5f);
        // The handle follows, at most one background radius from the centre.
        vec2 h = j->handle->anchoredPosition();
        EXPECT_NEAR(h.x, cs.want.x * 200, 0.1);
        input->FeedPointerUp(0, c + cs.offset * r);
        Frames(1);
        EXPECT_EQ(j->Direction(), vec2(0.f)) << "released: back to zero";
        EXPECT_EQ(j->handle->anchoredPosition(), vec2(0.f));
    }

    // Reset while held: zero at once; the finger moves it again on its next drag.
    input->FeedPointerDown(0, c + vec2(r, 0));
    Frames(1);
    EXPECT_NEAR(j->Direction().x, 1, 1e-3);
    j->ResetJoystick();
    EXPECT_EQ(j->Direction(), vec2(0.f));
    input->FeedPointerUp(0, c);
    Frames(1);

    // The dead zone, a scripted hold beyond the rim, and the gamepad when untouched.
    j->deadZone = 0.2f;
    // (0.1, 0.1) has length 0.14, below the dead zone of 0.2, so it counts as no input.
    j->Hold({0.1f, 0.1f});
    EXPECT_EQ(j->Direction(), vec2(0.f));
    j->Hold({0, 5});
    Frames(1);
    EXPECT_NEAR(j->Direction().y, 1, 1e-5);
    j->ReleaseHold();
    EXPECT_EQ(j->Direction(), vec2(0.f));
    j->gamepadStick = GamepadStick::Left;
    GamepadState g;
    g.connected = true;
    g.leftStick = {0.f, 0.9f};
    input->FeedGamepad(g);
    Frames(1);
    // The stick value comes through as it is. Rescaling the range past the dead zone would give
    // (0.9 - 0.2) / 0.8 = 0.875 instead.
    EXPECT_NEAR(j->Direction().y, 0.9f, 1e-5);
}

TEST_F(WidgetsTest, JoystickKeysPushItAndBrokenValuesNeverComeOutAsNaN) {
    Joystick* j = CreateJoystick(canvas, "MoveStick", RectDef::At({0.25f, 0.2f}, {400, 400}));
    j->keys.up[0] = 'w';
    j->keys.up[1] = Key::Up;
    j->keys.right[0] = 'd';
    j->keys.left[0] = 'a';
    struct Case {
        std::vector<int> held;
        vec2 want;
    };
    // Each call to FeedHeldKeys replaces the whole set of held keys, so no key carries over to the
    // next case. Either key bound to a direction works, opposite keys cancel out, and two keys at
    // a right angle are scaled to length 1, so a diagonal is no faster.
    for (const Case& cs : {Case{{'w'}, {0, 1}}, Case{{Key::Up}, {0, 1}},
                           Case{{'w', 'd'}, {0.70710678f, 0.70710678f}}, Case{{'a', 'd'}, {0, 0}},
                           Case{{}, {0, 0}}}) {
        input->FeedHeldKeys(cs.held);
        Frames(1);
        EXPECT_NEAR(j->Direction().x, cs.want.x, 1e-5);
        EXPECT_NEAR(j->Direction().y, cs.want.y, 1e-5);
    }
    // A finger wins over the keys.
    input->FeedHeldKeys({'w'});
    // The held W alone would give (0, 1); the result must be exactly the held value, not a mix of
    // the two.
    j->Hold({0.5f, 0});
    Frames(1);
    EXPECT_NEAR(j->Direction().x, 0.5f, 1e-5);
    EXPECT_NEAR(j->Direction().y, 0.f, 1e-5);
    j->ReleaseHold();
    input->FeedHeldKeys({});

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN and infinity spread through a plain length and division. 1e30 is finite, but its square
    // is beyond the range of a float, so it tests the same path with ordinary numbers.
    for (vec2 bad : {vec2(nan, 0.5f), vec2(inf, 0), vec2(-inf, inf), vec2(1e30f, -1e30f)}) {
        j->Hold(bad);
        vec2 d = j->Direction();
        EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y)) << bad.x << "," << bad.y;
        EXPECT_LE(glm::length(d), 1.f + 1e-5f);
    }
    j->Hold(vec2(nan, 0.5f));
    EXPECT_NEAR(j->Direction().y, 0.5f, 1e-5) << "the good axis survives";
}

TEST_F(WidgetsTest, AButtonWithAKeyIsPressedByThatKey) {
    Button* b = CreateButton(canvas, "bShoot", RectDef::At({0.8f, 0.2f}, {200, 200}), "FIRE");
    b->pressOnKey = Key::Space;
    int clicks = 0;
    b->onClick.Subscribe([&] { ++clicks; });
    Frames(1);
    input->FeedKey(Key::Space);
    // One key event is a whole click; no release is fed.
    Frames(1);
    EXPECT_EQ(clicks, 1);
    b->interactable = false;
    input->FeedKey(Key::Space);
    Frames(1);
    EXPECT_EQ(clicks, 1) << "not while disabled";
    b->interactable = true;
    b->node().SetActive(false);
    input->FeedKey(Key::Space);
    Frames(1);
    EXPECT_EQ(clicks, 1) << "not while hidden";
}

TEST_F(WidgetsTest, TwoFingersWorkTwoSticksAtOnce) {
    Joystick* move = CreateJoystick(canvas, "Move", RectDef::At({0.25f, 0.2f}, {400, 400}));
    Joystick* turn = CreateJoystick(canvas, "Turn", RectDef::At({0.75f, 0.2f}, {400, 400}));
    Frames(1);
    const float r = 200 * canvas->GetComponent<Canvas>()->scaleFactor();
    // Each finger has its own pointer id, and each stick must follow only the one that pressed it.
    // Half a radius from the centre gives 0.5.
    input->FeedPointerDown(0, CentreOf(&move->node()) + vec2(0, r / 2));
    input->FeedPointerDown(1, CentreOf(&turn->node()) + vec2(-r / 2, 0));
    Frames(1);
    EXPECT_NEAR(move->Direction().y, 0.5f, 1e-3);
    EXPECT_NEAR(turn->Direction().x, -0.5f, 1e-3);
    // The release position is (0, 0), far from both sticks. It must neither leave a direction on
    // the released stick nor disturb the one still held.
    input->FeedPointerUp(1, {});
    Frames(1);
    EXPECT_EQ(turn->Direction(), vec2(0.f));
    EXPECT_NEAR(move->Direction().y, 0.5f, 1e-3);
}

TEST_F(WidgetsTest, FilledImagesCoverOnlyTheirFillAmount) {
    Image* img = CreateImage(canvas, "Fill", RectDef::At({0.5f, 0.5f}, {1000, 1000}));
    img->type = ImageType::Filled;
    Frames(1);
    auto corners = img->node().GetComponent<RectTransform>()->GetWorldCorners();
    // Corners 0 and 2 are opposite each other, so at() turns fractions of the picture into points,
    // with (0, 0) at the bottom left and (1, 1) at the top right.
    const vec2 lo = vec2(corners[0]), size = vec2(corners[2]) - lo;
    auto at = [&](float u, float v) { return lo + size * vec2(u, v); };
    // Builds a new draw list on every call, so a changed fill property counts at once, without a
    // frame in between.
    auto covered = [&](float u, float v) {
        DrawList list;
        ui->BuildDrawList(list, 540, 1170);
        return list.Covers(at(u, v));
    };
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        vec2 in, out;  // a point (in fractions of the picture) inside and outside the fill
    };
    // The points lie close to the edge of the fill, so a wrong origin or direction fails. Three
    // quarters clockwise from the bottom leave only the bottom-right quadrant empty. An eighth
    // from the right reaches 45 degrees below the axis, and (0.9, 0.2) is about 37 degrees below
    // it, while (0.9, 0.8) is as far above.
    const Case cases[] = {
        {FillMethod::Horizontal, FillOrigin::Left, true, 0.25f, {0.2f, 0.5f}, {0.3f, 0.5f}},
        {FillMethod::Horizontal, FillOrigin::Right, true, 0.25f, {0.8f, 0.5f}, {0.7f, 0.5f}},
        {FillMethod::Vertical, FillOrigin::Bottom, true, 0.6f, {0.5f, 0.55f}, {0.5f, 0.65f}},
        {FillMethod::Vertical, FillOrigin::Top, true, 0.1f, {0.5f, 0.95f}, {0.5f, 0.85f}},
        // Radial from the top, clockwise: a quarter is the top-right quadrant.
        {FillMethod::Radial360, FillOrigin::RadialTop, true, 0.25f, {0.7f, 0.7f}, {0.3f, 0.7f}},
        {FillMethod::Radial360, FillOrigin::RadialTop, false, 0.25f, {0.3f, 0.7f}, {0.7f, 0.7f}},
        {FillMethod::Radial360, FillOrigin::RadialTop, true, 0.5f, {0.7f, 0.2f}, {0.3f, 0.2f}},
        {FillMethod::Radial360, FillOrigin::RadialBottom, true, 0.75f, {0.7f, 0.7f}, {0.7f, 0.3f}},
        {FillMethod::Radial360, FillOrigin::RadialRight, true, 0.125f, {0.9f, 0.2f}, {0.9f, 0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.method) << " origin " << c.origin << " amount "
                                        << c.amount << (c.clockwise ? " cw" : " ccw"));
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        img->fillAmount = c.amount;
        EXPECT_TRUE(covered(c.in.x, c.in.y));
        EXPECT_FALSE(covered(c.out.x, c.out.y));
    }
    // The image still has the last case's settings: radial, from the right, clockwise. Nothing
    // filled must draw nothing, even at the centre where a radial fill starts.
    img->fillAmount = 0.f;
    EXPECT_FALSE(covered(0.5f, 0.5f));
    img->fillAmount = 1.f;
    EXPECT_TRUE(covered(0.01f, 0.99f));
    img->fillAmount = 0.999f;  // a radial fill just short of full still covers the corners
    // The corner is about 0.69 of the picture's width from the centre, so a fill drawn as a circle
    // of radius 0.5 would miss it. The missing 0.001 is a sliver of 0.36 degrees beside the
    // right-hand axis, well away from this point.
    EXPECT_TRUE(covered(0.99f, 0.99f));
}

}  // namespace
