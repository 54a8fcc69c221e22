// Scripted input: the script format, its timing, and a script driving a small scene.
#include "../ui/UITestEnv.h"
#include "platform/core/Keyboard.h"
#include "platform/script/ScriptedInput.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace platform;
using namespace platform::ui;

// Records, per frame, what game code sees of the pointer and keys.
class Recorder : public Component {
public:
    // The tests start at frame 1, so in a fresh recording the entry at index i holds frame i + 1:
    // frames[63].n is 64. Clearing the list in mid-test breaks that match, as the frame count goes
    // on.
    struct Frame {
        int n;
        bool down, held, up;
        vec2 pos;
        bool keyC;
    };
    std::vector<Frame> frames;
    std::vector<bool> pauses;
    void Update() override {
        frames.push_back({Time::frameCount(), Input::GetMouseButtonDown(0),
                          Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
                          Input::mousePosition(), Input::GetKeyDown('c')});
    }
    void OnApplicationPause(bool p) override { pauses.push_back(p); }
    // Takes a pointer to member, so one search serves down, held, up and keyC. The result is a
    // frame number and not an index: callers subtract 1 before indexing frames. It is -1 when the
    // flag was never set.
    int FirstFrame(bool Frame::*what) const {
        for (auto& f : frames) {
            if (f.*what) return f.n;
        }
        return -1;
    }
};

// Gives each test a scene with a Recorder in it. Use hands a parsed script to the input, RunScript
// steps frames until it ends, and the test then compares what the Recorder saw with the frames it
// worked out beforehand.
class ScriptTest : public tftest::UITest {
protected:
    void SetUp() override {
        // The base set-up comes first because the Recorder is added to its scene.
        UITest::SetUp();
        Log::SetQuiet(true);
        rec = scene->CreateNode("Recorder")->AddComponent<Recorder>();
    }
    void TearDown() override {
        // Quiet is a static setting, so it is undone here or the tests that follow would run with
        // it too.
        Log::SetQuiet(false);
        UITest::TearDown();
    }
    // Parses the text and makes it the input's source. The input takes ownership, so the returned
    // pointer is only borrowed. A script that does not parse fails the test and gives null.
    ScriptedInput* Use(const std::string& text) {
        std::string err;
        auto s = ScriptedInput::Parse(text, "play.txt", &err);
        EXPECT_TRUE(s) << err;
        if (!s) return nullptr;
        // Taken before the move, which leaves s empty.
        ScriptedInput* raw = s.get();
        input->SetSource(std::move(s));
        return raw;
    }
    // Runs frames until the script ends or fails (at most `limit`).
    int RunScript(ScriptedInput* s, int limit = 2000) {
        // The state is checked before each frame, so a script that has already ended gets no
        // further frame. The limit of 2000 frames is about 33 s of script time at 1/60 s a frame;
        // reaching it is not reported here, so a test that cares checks finished().
        int n = 0;
        while (n < limit && !s->finished() && !s->failed()) {
            Frames(1);
            ++n;
        }
        return n;
    }
    Recorder* rec = nullptr;
};

TEST_F(ScriptTest, BadLinesNameTheFileAndLine) {
    struct Case {
        std::string line;
        std::string says;
    };
    // The expected texts are parts of the message, not all of it. 2147483648 is one more than a
    // 32-bit int holds, and 1e39 fits a double but not a float.
    const Case cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"wait", "usage: wait"},
        {"wait soon", "usage: wait"},
        {"wait -1", "usage: wait"},
        {"frames 2.5", "whole number"},
        {"frames 2147483648", "usage: frames"},
        {"frames 1e300", "usage: frames"},
        {"wait 1e300", "usage: wait"},
        {"press 1e39 0", "usage: press"},
        {"stick Move 1e300 0 1", "usage: stick"},
        {"press 10", "usage: press"},
        {"tap 1 2 3", "usage: tap"},
        {"move @A x", "usage: move"},
        {"drag 1 2", "usage: drag"},
        {"key F13", "unknown key"},
        {"stick Move 1 nan 2", "usage: stick"},
        {"stick Move 1 0", "usage: stick"},
        {"click", "usage: click"},
        {"type", "usage: type"},
        {"screenshot", "usage: screenshot"},
        {"quit now", "takes no arguments"},
        {"click @\"Slot 0,0", "unclosed double quote"},
        // plain decimal numbers only, within their limits (coordinates +-1e6)
        {"wait 0x10", "usage: wait"},
        {"wait 0x1p4", "usage: wait"},
        {"frames 0x10", "usage: frames"},
        {"press 1000000.5 0", "usage: press"},
        {"press 0 -1000000.5", "usage: press"},
        {"press 1e12 0", "usage: press"},
        {"wait 86400.5", "usage: wait"},
    };
    for (const Case& c : cases) {
        std::string err;
        // The bad line sits third, behind a comment and a valid command, so the expected ":3:"
        // shows that comment lines count towards the line number.
        auto s = ScriptedInput::Parse("# header\nwait 1\n" + c.line + "\nquit\n", "demo.txt", &err);
        EXPECT_FALSE(s) << c.line;
        EXPECT_NE(err.find("demo.txt:3: "), std::string::npos) << c.line << " -> " << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.line << " -> " << err;
    }
    {
        // At the limits, a byte order mark in front (editors write one).
        std::string err;
        // The escape \xBF ends at the p of press because p is no hex digit. A first command
        // starting with a letter from a to f would be swallowed into the escape. The third line
        // shows that exponents are accepted where hexadecimal is not.
        auto edge = ScriptedInput::Parse(
            "\xEF\xBB\xBFpress 1000000 -1000000\nwait 86400\nwait 1e1\nrelease\n", "edge.txt",
            &err);
        ASSERT_TRUE(edge) << err;
        ASSERT_EQ(edge->commands().size(), 4u);
        EXPECT_EQ(edge->commands()[0].a.reference, vec2(1000000.f, -1000000.f));
    }
    std::string err;
    // Seven commands come out: wait, click, two keys, drag, type and stick. The comment line and
    // the blank one give none, a # inside quotes is text, and the carriage return at the end does
    // not spoil the last number.
    auto ok = ScriptedInput::Parse(
        "  # indented comment\n\nwait 0.5 # trailing\nclick @\"Slot 0,0\"\nkey Return\nkey A\n"
        "drag 0 0 @Play 1\ntype \"Player #1\" again\nstick @Move -1 0.5 2\r\n",
        "ok.txt", &err);
    ASSERT_TRUE(ok) << err;
    const auto& cmds = ok->commands();
    ASSERT_EQ(cmds.size(), 7u);
    EXPECT_EQ(cmds[1].text, "Slot 0,0");
    EXPECT_EQ(cmds[2].key, Key::Return);
    EXPECT_EQ(cmds[3].key, 'a');
    EXPECT_TRUE(cmds[4].b.named);
    EXPECT_EQ(cmds[4].seconds, 1.0);
    // The quoted part and the bare word are joined with one space, and the quotes are dropped.
    EXPECT_EQ(cmds[5].text, "Player #1 again");
    // The @ is not part of the stored name, so @Move and Move name the same stick.
    EXPECT_EQ(cmds[6].text, "Move");
    EXPECT_EQ(cmds[6].direction, vec2(-1, 0.5f));
}

// A script is a small regular file: a device would be read for ever.
TEST_F(ScriptTest, OnlySmallRegularFilesLoad) {
    std::string err;
    EXPECT_FALSE(ScriptedInput::Load("/dev/zero", &err));
    EXPECT_NE(err.find("/dev/zero is not a regular file"), std::string::npos) << err;
    tftest::TempDir dir;
    const std::string big = dir.path() + "/big.txt";
    {
        // The inner block closes the stream, so that the whole file is on disk before Load looks
        // at it.
        std::ofstream out(big);
        // Each line is 12 bytes. With the limit at 1,048,576 the loop writes 87,382 lines,
        // 1,048,584 bytes, just 8 too many.
        for (size_t n = 0; n <= ScriptedInput::kMaxScriptBytes; n += 12) out << "frames 1   \n";
    }
    err.clear();
    EXPECT_FALSE(ScriptedInput::Load(big, &err));
    EXPECT_NE(err.find("too large"), std::string::npos) << err;
    // The limit is 1 MiB: a script of exactly 1,048,576 bytes loads, one byte more does not.
    for (size_t bytes : {size_t(1048576), size_t(1048577)}) {
        SCOPED_TRACE(bytes);
        const std::string file = dir.path() + "/edge.txt";
        // The text around the filler is 9 bytes: 8 for the wait line and the #, 1 for the last
        // newline. The filler is a comment, so the script is valid at both sizes and only the size
        // decides. The temporary stream closes at the end of the statement, before the size is
        // read.
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << "wait 0\n#" << std::string(bytes - 9, 'x') << "\n";
        ASSERT_EQ(std::filesystem::file_size(file), bytes);
        err.clear();
        EXPECT_EQ(bool(ScriptedInput::Load(file, &err)), bytes == 1048576) << err;
    }
}

TEST_F(ScriptTest, TimesAreFramesTimesTheFrameTime) {
    // At 1/60 s a frame: the press lands in frame 1, `wait 1` moves the release to
    // frame 61, `frames 3` the tap to frame 64 (its release in 65).
    auto* s = Use("press 624 1344\nwait 1\nrelease\nframes 3\ntap 0 0\n");
    RunScript(s);
    EXPECT_EQ(rec->FirstFrame(&Recorder::Frame::down), 1);
    EXPECT_EQ(rec->FirstFrame(&Recorder::Frame::up), 61);
    ASSERT_GE(rec->frames.size(), 65u);
    EXPECT_TRUE(rec->frames[63].down);
    EXPECT_EQ(rec->frames[63].n, 64);
    EXPECT_TRUE(rec->frames[64].up);
    // The script's coordinates refer to a 1248 x 2688 screen, and the test's screen is 540 x 1170:
    // 624 * 540 / 1248 = 270 and 1344 * 1170 / 2688 = 585.
    EXPECT_EQ(rec->frames[0].pos, vec2(270, 585)) << "reference centre -> screen centre";
    EXPECT_TRUE(s->finished());
    EXPECT_TRUE(Application::quitRequested()) << "the end of the script quits";
}

TEST_F(ScriptTest, MoveAndDragGlideAndReleaseAtTheEnd) {
    auto* s = Use("drag 0 0 1248 0 0.1\nkey c\n");
    RunScript(s);
    // Frame 1: press at (0, 0); frames 2..7 glide over 0.1 s; the release lands with
    // the final position, and the key in the same frame.
    ASSERT_GE(rec->frames.size(), 7u);
    EXPECT_TRUE(rec->frames[0].down);
    EXPECT_EQ(rec->frames[0].pos, vec2(0, 0));
    // 0.1 s is 6 frames, so the 540 pixels are covered in steps of 90; the first step shows in
    // frame 2.
    EXPECT_NEAR(rec->frames[1].pos.x, 540.f / 6, 0.5);
    const int up = rec->FirstFrame(&Recorder::Frame::up);
    EXPECT_EQ(up, 7);
    EXPECT_EQ(rec->frames[size_t(up - 1)].pos, vec2(540, 0));
    EXPECT_TRUE(rec->frames[size_t(up - 1)].keyC);
}

// A drag with no glide time still drags: pressed in frame 1, held at its end in frame
// 2, let go there in frame 3. A drag right after another one presses where it starts,
// the frame after the first one's release, and glides only from then on.
TEST_F(ScriptTest, ZeroTimeAndBackToBackDragsAreSeenWhereTheyHappen) {
    // The second drag starts at the top left, (0, 1170) on the screen, far from the first one's
    // end at (540, 0), so a press made at the old position would show.
    auto* s = Use("drag 0 0 1248 0 0\ndrag 0 2688 1248 2688 0.1\n");
    RunScript(s);
    ASSERT_GE(rec->frames.size(), 5u);
    EXPECT_TRUE(rec->frames[0].down);
    EXPECT_EQ(rec->frames[0].pos, vec2(0, 0));
    EXPECT_TRUE(rec->frames[1].held && !rec->frames[1].up);
    EXPECT_EQ(rec->frames[1].pos, vec2(540, 0));
    EXPECT_TRUE(rec->frames[2].up);
    EXPECT_EQ(rec->frames[2].pos, vec2(540, 0));
    EXPECT_TRUE(rec->frames[3].down);
    EXPECT_EQ(rec->frames[3].pos, vec2(0, 1170)) << "the second press, where it starts";
    EXPECT_NEAR(rec->frames[4].pos.x, 540.f / 6, 0.5);
    EXPECT_TRUE(rec->frames[4].held);
}

TEST_F(ScriptTest, AScriptDrivesASmallScene) {
    Node* canvas = CreateCanvas(*scene, "Canvas");
    Node* menu = CreateUINode(canvas, "Menu", RectDef::Stretch());
    Button* play = CreateButton(menu, "Play Button", RectDef::At({0.5f, 0.3f}, {500, 160}), "PLAY");
    Button* fire = CreateButton(canvas, "Fire", RectDef::At({0.8f, 0.1f}, {200, 200}), "");
    Joystick* stick = CreateJoystick(canvas, "MoveStick", RectDef::At({0.2f, 0.1f}, {400, 400}));
    InputField* name = CreateInputField(canvas, "Name", RectDef::At({0.5f, 0.7f}, {700, 120}));
    Toggle* sound = CreateToggle(canvas, "Sound", RectDef::At({0.5f, 0.5f}, {500, 100}), "Sound");
    int plays = 0, fires = 0, stickFrames = 0;
    play->onClick.Subscribe([&] { ++plays; });
    fire->onClick.Subscribe([&] { ++fires; });
    std::string stored;
    name->onValueChanged.Subscribe([&](const std::string& t) { stored = t; });
    // Counts the frames with the stick pushed fully: the comparison adds 1 or 0. Both pointers
    // must be set before the first frame, since Update uses them unchecked.
    struct StickWatch : Component {
        Joystick* j;
        int* n;
        void Update() override { *n += glm::length(j->Direction()) > 0.99f; }
    };
    auto* w = scene->CreateNode("Watch")->AddComponent<StickWatch>();
    w->j = stick;
    w->n = &stickFrames;

    // The two waits add up to 0.55 s, longer than the stick's 0.5 s, so the stick is back at rest
    // before the typing starts.
    auto* s = Use(R"(# press the play button by name (with a space), then by path
tap @"Play Button"
frames 2
tap @"Menu/Play Button"
frames 2
# drive and shoot at the same time
stick MoveStick 0 1 0.5
click Fire
wait 0.25
click Fire
wait 0.3
# name the player and switch sound off
click Name
type Tank Ace
key backspace
key return
tap @Sound
pause
resume
)");
    RunScript(s);
    // Checked first, so that a script that stopped reports its own line and not a row of wrong
    // counts.
    ASSERT_FALSE(s->failed()) << s->error();
    EXPECT_EQ(plays, 2);
    EXPECT_EQ(fires, 2);
    EXPECT_EQ(stickFrames, 30) << "held for 0.5 s at 1/60 s a frame";
    EXPECT_EQ(stick->Direction(), vec2(0.f));
    EXPECT_EQ(name->text(), "Tank Ac");
    // The value sent to the subscriber matches the field, so the backspace was announced as well
    // as the typing.
    EXPECT_EQ(stored, "Tank Ac");
    EXPECT_FALSE(name->isFocused());
    EXPECT_FALSE(sound->isOn());
    EXPECT_EQ(rec->pauses, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(ScriptTest, RunTimeErrorsStopTheScriptAtTheirLine) {
    Node* canvas = CreateCanvas(*scene, "Canvas");
    CreateImage(canvas, "Logo", RectDef::At({0.5f, 0.5f}, {100, 100}));
    struct Case {
        std::string script;
        std::string says;
    };
    // These scripts all parse, since the parser knows no scene; names and components are looked up
    // when a command runs. Logo exists but is a plain image, which separates a missing node from
    // one of the wrong kind.
    const Case cases[] = {
        {"wait 0.1\ntap @Nobody\ntap 0 0\n", "play.txt:2: no node named \"Nobody\""},
        {"click Logo\n", "play.txt:1: node \"Logo\" has no button"},
        {"stick Logo 1 0 1\n", "play.txt:1: node \"Logo\" has no joystick"},
        {"frames 1\ntype hello\n", "play.txt:2: type: no text field is being edited"},
    };
    for (const Case& c : cases) {
        // The quit request is static and would carry over from an earlier script, making the check
        // below meaningless.
        Application::ResetQuit();
        // One Recorder serves all the cases, so presses from the case before must not be found in
        // this one.
        rec->frames.clear();
        auto* s = Use(c.script);
        RunScript(s, 100);
        EXPECT_TRUE(s->failed()) << c.script;
        EXPECT_EQ(s->error(), c.says);
        EXPECT_FALSE(Application::quitRequested()) << "a failed script does not quit by itself";
        EXPECT_EQ(rec->FirstFrame(&Recorder::Frame::down), -1) << "nothing after the error runs";
    }
}

// ---- the game binary with a script ----

TEST(ScriptedGame, EndsAtTheEndOfTheScriptOrOnCrashOrError) {
    tftest::TempDir dir;
    // Returns the path so that a call can be appended to the command line. The stream is a
    // temporary, closed before the game starts and reads the file.
    auto write = [&](const std::string& name, const std::string& text) {
        std::string path = dir.path() + "/" + name;
        std::ofstream(path) << text;
        return path;
    };
    // Ends in a space because the script's path is appended directly.
    const std::string common = " --headless --data-dir " + dir.path() + "/data --script ";

    auto ok = tftest::RunGame(common + write("ok.txt", "wait 0.5\n"));
    EXPECT_EQ(ok.status, 0) << ok.output;
    // 0.5 s is 30 frames, and the end of the script takes one more.
    EXPECT_NE(ok.output.find("ran 31 frames"), std::string::npos) << ok.output;

    auto quit = tftest::RunGame(common + write("quit.txt", "frames 5\nquit\nwait 10\n"));
    EXPECT_EQ(quit.status, 0) << quit.output;
    // Five frames and the one that quits; the wait after quit would have added 600.
    EXPECT_NE(quit.output.find("ran 6 frames"), std::string::npos) << quit.output;

    auto crash = tftest::RunGame(common + write("crash.txt", "frames 3\ncrash\n"));
    // Status 3 tells a scripted crash from a script error, which gives 2, and from a normal end,
    // which gives 0.
    EXPECT_EQ(crash.status, 3) << crash.output;
    EXPECT_EQ(crash.output.find("ran "), std::string::npos) << "no quit step: " << crash.output;

    // A screenshot as the very first line waits for the first drawn frame.
    const std::string shot = dir.path() + "/first.png";
    auto first = tftest::RunGame(common + write("shot.txt", "screenshot " + shot + "\n"));
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_TRUE(std::filesystem::exists(shot)) << first.output;

    auto bad = tftest::RunGame(common + write("bad.txt", "wait 1\nfly 3\n"));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("bad.txt:2: unknown command \"fly\""), std::string::npos)
        << bad.output;

    // Unlike the unknown command above, this script parses and fails only while running, yet ends
    // with the same status 2.
    auto missing = tftest::RunGame(common + write("missing.txt", "frames 2\ntap @NoSuchNode\n"));
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("missing.txt:2: no node named \"NoSuchNode\""), std::string::npos)
        << missing.output;
}

}  // namespace
