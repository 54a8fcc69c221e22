// ScriptedInput: plays a text file of player actions instead of live input, for
// tests and demos (`--script FILE`). One command per line; `#` starts a comment
// (at the start of a word, outside double quotes). Times are seconds of real time;
// a headless run advances real time by the fixed frame time, so scripts replay
// frame-exactly.
//
// It lives above both the input layer (it is an input source) and the widgets (it
// clicks buttons, holds joysticks and types into fields by node name), so neither
// of those needs the other's internals.
//
//   wait S              do nothing for S seconds
//   frames N            do nothing for N frames
//   press POS           primary pointer down at POS
//   move POS [S]        pointer to POS, at once or gliding over S seconds
//   release             pointer up where it is
//   tap POS             press, and release in the next frame
//   drag POS POS [S]    press at the first POS, glide to the second over S
//                       seconds (default 0.5), release there; with S = 0 the
//                       pointer jumps there the frame after the press and lets go
//                       the frame after that
//   key K               key pressed this frame: a character (a, 7, ...) or return,
//                       escape, backspace, space, tab, delete, left, right, up, down,
//                       f11 (the full-screen switch)
//   stick NAME X Y S    hold the joystick on node NAME at direction (X, Y) for S
//                       seconds; the script goes on meanwhile (two sticks at once)
//   click NAME          press the button (or toggle, or text field) on node NAME
//   type TEXT           type TEXT into the open on-screen keyboard / focused field
//   screenshot PATH     write the last drawn frame to a PNG (before the first frame
//                       is drawn, it waits for it)
//   pause | resume      raise the application pause / resume events
//   quit                quit as a player would (quit hooks run, the save is written)
//   crash               end the process at once, no quit step (exit status 3)
//
// POS is `X Y` on the portrait reference canvas (1248 × 2688, origin bottom-left,
// proportional to the screen) or `@Name`: the screen position of the first node of
// that name in scene order (`@A/B` for a path, `@"Slot 0,0"` for names with
// spaces) — a widget's rectangle centre, or a 3D node's position seen by the main
// camera. NAME takes the same forms, with or without the `@`.
//
// When the last command has finished (and no stick is still held) the game quits as
// a player would. A bad line (unknown command, bad number) fails the load; a name
// that matches no node fails when its command runs. Either error names file:line.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/input/InputSystem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ScriptedInput : public InputSource {
public:
    struct Position {
        bool named = false;
        std::string name;
        vec2 reference{0.f};
    };
    struct Command {
        enum class Op {
            Wait,
            Frames,
            Press,
            Move,
            Release,
            Tap,
            Drag,
            Key,
            Stick,
            Click,
            Type,
            Screenshot,
            Pause,
            Resume,
            Quit,
            Crash
        } op;
        int line = 0;
        Position a, b;
        double seconds = 0;
        int count = 0;
        int key = 0;
        vec2 direction{0.f};
        std::string text;  // name, text or path
    };

    // Parses a script; on error `error` holds "file:line: what".
    static std::unique_ptr<ScriptedInput> Parse(const std::string& source,
                                                const std::string& fileName, std::string* error);
    // Reads a regular file of at most kMaxScriptBytes and parses it.
    static std::unique_ptr<ScriptedInput> Load(const std::string& path, std::string* error);
    static constexpr size_t kMaxScriptBytes = 1 << 20;

    // Writes the last drawn frame; set by the app once a renderer exists.
    std::function<bool(const std::string& path)> onScreenshot;
    // Whether there is a drawn frame to write yet; a screenshot waits until there is.
    std::function<bool()> frameDrawn;

    void Update(InputSystem& input, float realDt) override;

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    bool finished() const { return finished_; }
    const std::vector<Command>& commands() const { return commands_; }

private:
    bool Run(InputSystem& input, const Command& c);  // false: blocks (or failed)
    bool RunStick(InputSystem& input, const Command& c);
    bool RunClick(InputSystem& input, const Command& c);
    bool RunScreenshot(const Command& c);
    bool Resolve(InputSystem& input, const Position& p, int line, vec2* screen);
    Node* FindNode(InputSystem& input, const std::string& name, int line);
    void Fail(int line, const std::string& what);

    std::string file_;
    std::vector<Command> commands_;
    size_t next_ = 0;
    double clock_ = 0;
    double waitUntil_ = -1;
    int framesLeft_ = 0;
    struct Glide {
        bool active = false;
        bool started = false;
        vec2 from{0.f}, to{0.f};
        double start = 0, duration = 0;
        bool releaseAtEnd = false;
    } glide_;
    bool releasePending_ = false;  // a zero-time drag lets go the frame after its move
    struct HeldStick {
        Ref<Component> joystick;
        vec2 direction;
        double until;
    };
    std::vector<HeldStick> sticks_;
    vec2 pointer_{0.f};  // screen pixels
    std::string error_;
    bool finished_ = false;
};

// Installs the input backend on a scene: ScriptedInput from `scriptPath` when
// given, otherwise LiveInput; and the user-interface system, after checking that
// its fonts are installed. Returns the script source (null for live input), or null
// with `error` set when the script is bad or a font is missing.
ScriptedInput* InstallInput(Scene& scene, const std::string& scriptPath, std::string* error);

}  // namespace platform
