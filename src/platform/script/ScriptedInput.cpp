/*
 * Plays a text script as the game's input: pointer, keys, joysticks, clicks on controls and typed
 * text, one command per line. The whole text is parsed and its arguments checked first, so a
 * mistake on a late line is reported before any command runs. Update then gets the real frame
 * time, carries on what earlier commands left open (held sticks, a glide, a wait) and runs
 * commands until one needs a later frame. Node names are looked up only when their command runs,
 * so a script may name nodes that do not exist at the start. A script that runs out quits the
 * application.
 */
#include "platform/script/ScriptedInput.h"

#include "platform/core/Numbers.h"

#include "platform/core/Application.h"
#include "platform/core/Keyboard.h"
#include "platform/core/Log.h"
#include "platform/input/LiveInput.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UI.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

using Op = ScriptedInput::Command::Op;

struct Token {
    // The word without its quotes; a leading '@' stays in.
    std::string text;
    // Lets Parse refuse a quoted word as a command name.
    bool quoted = false;
};

// Splits a line into words; double quotes group a word (also after a leading '@');
// a word starting with '#' outside quotes ends the line.
bool Tokenize(const std::string& line, std::vector<Token>* out, std::string* err) {
    // Quotes and '#' count only where a word begins: a#b is one word, and so is ab"c. A closing
    // quote ends its word even with no space after it, so "a"b gives two words.
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size() || line[i] == '#') break;
        Token t;
        // @"Main Menu" becomes the single word @Main Menu, so names with spaces can be used as
        // positions.
        if (line[i] == '@' && i + 1 < line.size() && line[i + 1] == '"') {
            t.text = "@";
            ++i;
        }
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                *err = "unclosed double quote";
                return false;
            }
            t.text += line.substr(i + 1, end - i - 1);
            t.quoted = true;
            i = end + 1;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
                t.text += line[i++];
            }
        }
        out->push_back(std::move(t));
    }
    return true;
}

// Every number a script gives has a range, so that no later conversion (to frames,
// to float coordinates) can overflow: positions and directions within +-1e6,
// durations up to a day, frame counts up to 2^31 - 1.
constexpr double kMaxCoordinate = 1e6;
constexpr double kMaxSeconds = 86400;
constexpr double kMaxFrames = 2147483647;

// Both bounds are inclusive. NaN fails the comparisons too, so a number that gets through is
// finite. Callers must not use *v after a false.
bool Number(const std::string& s, double* v, double lo = -kMaxCoordinate,
            double hi = kMaxCoordinate) {
    // Plain decimal only ("wait 0x10" is a typo, not 16 seconds).
    return ParseDecimal(s, v) && *v >= lo && *v <= hi;
}

// Returns 0 when there is no such key, which ReadArguments turns into an error. Letter case does
// not matter: "A" gives the code of 'a', and "F11" matches "f11".
int KeyCode(std::string k) {
    if (k.size() == 1) {
        unsigned char c = static_cast<unsigned char>(k[0]);
        // Printable ASCII without the space, which has to be written by its name.
        if (c > 32 && c < 127) return std::tolower(c);
        return 0;
    }
    for (auto& ch : k) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    static const std::pair<const char*, int> names[] = {{"return", Key::Return},
                                                        {"enter", Key::Return},
                                                        {"escape", Key::Escape},
                                                        {"esc", Key::Escape},
                                                        {"backspace", Key::Backspace},
                                                        {"space", Key::Space},
                                                        {"tab", Key::Tab},
                                                        {"delete", Key::Delete},
                                                        {"left", Key::Left},
                                                        {"right", Key::Right},
                                                        {"up", Key::Up},
                                                        {"down", Key::Down},
                                                        {"f11", Key::Fullscreen}};
    for (auto& [n, code] : names) {
        if (k == n) return code;
    }
    return 0;
}

// Reads a command's arguments in turn, from tok[1] on.
struct Arguments {
    const std::vector<Token>& tok;
    size_t at = 1;  // the next one

    // Whether there are from lo to hi arguments in all.
    bool Count(size_t lo, size_t hi) const { return tok.size() - 1 >= lo && tok.size() - 1 <= hi; }
    // X Y in reference pixels, or @Name.
    bool Position(ScriptedInput::Position* p) {
        // A named position takes one word and a pair of coordinates takes two, so `at` moves by
        // one or two. That is why callers look for leftover words by comparing `at` with
        // tok.size() and not with Count. A lone "@" is refused.
        if (at < tok.size() && !tok[at].text.empty() && tok[at].text[0] == '@') {
            p->named = true;
            p->name = tok[at].text.substr(1);
            ++at;
            return !p->name.empty();
        }
        double x, y;
        if (at + 1 >= tok.size() || !Number(tok[at].text, &x) || !Number(tok[at + 1].text, &y))
            return false;
        p->reference = vec2(float(x), float(y));
        at += 2;
        return true;
    }
    // Moves past the word even when it is not a valid duration; callers give up at that point, so
    // `at` is not used again.
    bool Seconds(double* v) { return at < tok.size() && Number(tok[at++].text, v, 0, kMaxSeconds); }
    // A node's name, with or without its @.
    bool Name(std::string* n) {
        if (at >= tok.size()) return false;
        *n = tok[at++].text;
        if (!n->empty() && (*n)[0] == '@') n->erase(0, 1);
        return !n->empty();
    }
};

// A command's arguments (tok[0] is its name, c.op already set) into `c`; the usage
// to show when they do not fit, "" when they do.
std::string ReadArguments(const std::vector<Token>& tok, ScriptedInput::Command& c) {
    // Does not touch the scene: a name that fits here can still fail when the command runs.
    const std::string& cmd = tok[0].text;
    Arguments args{tok};
    const std::string usage = "usage: ";
    switch (c.op) {
        case Op::Wait:
            if (!args.Count(1, 1) || !args.Seconds(&c.seconds)) return usage + "wait SECONDS";
            break;
        case Op::Frames: {
            double n;
            // The range check comes before the conversion, so int(n) cannot overflow; the floor
            // test refuses 2.5 instead of cutting it to 2.
            if (!args.Count(1, 1) || !Number(tok[1].text, &n, 0, kMaxFrames) || n != std::floor(n))
                return usage + "frames N (a whole number from 0 to 2147483647)";
            c.count = int(n);
            break;
        }
        case Op::Press:
        case Op::Tap:
            // With "tap 10 20 30" the position leaves `at` at 3 while there are 4 words, so the
            // extra one is reported.
            if (!args.Position(&c.a) || args.at != tok.size())
                return usage + cmd + " X Y | " + cmd + " @Name";
            break;
        case Op::Move:
            if (!args.Position(&c.a)) return usage + "move POS [SECONDS]";
            if (args.at < tok.size() && !args.Seconds(&c.seconds))
                return usage + "move POS [SECONDS]";
            if (args.at != tok.size()) return usage + "move POS [SECONDS]";
            break;
        case Op::Drag:
            // The default glide time, overwritten when a third argument is given.
            c.seconds = 0.5;
            if (!args.Position(&c.a) || !args.Position(&c.b))
                return usage + "drag POS POS [SECONDS]";
            if (args.at < tok.size() && !args.Seconds(&c.seconds))
                return usage + "drag POS POS [SECONDS]";
            if (args.at != tok.size()) return usage + "drag POS POS [SECONDS]";
            break;
        case Op::Key:
            // The assignment is intended: it stores the code and tests it for 0 at once. Count
            // goes first so that tok[1] exists when it is read.
            if (!args.Count(1, 1) || !(c.key = KeyCode(tok[1].text)))
                return "unknown key \"" + (tok.size() > 1 ? tok[1].text : "") + "\"";
            break;
        case Op::Stick: {
            double x, y;
            if (!args.Count(4, 4) || !args.Name(&c.text) || !Number(tok[2].text, &x) ||
                !Number(tok[3].text, &y))
                return usage + "stick NAME X Y SECONDS";
            // Name only moved to the X word, and X and Y were read by index; this steps over them
            // to SECONDS.
            args.at = 4;
            if (!args.Seconds(&c.seconds)) return usage + "stick NAME X Y SECONDS";
            c.direction = vec2(float(x), float(y));
            break;
        }
        case Op::Click:
            if (!args.Count(1, 1) || !args.Name(&c.text)) return usage + "click NAME";
            break;
        case Op::Type:
            if (tok.size() < 2) return usage + "type TEXT";
            // Unquoted words are joined with one space each, so a run of spaces shrinks to one;
            // text with its own spacing, or a word starting with '#', needs quotes.
            for (size_t i = 1; i < tok.size(); ++i) c.text += (i > 1 ? " " : "") + tok[i].text;
            break;
        case Op::Screenshot:
            if (!args.Count(1, 1)) return usage + "screenshot PATH";
            c.text = tok[1].text;
            break;
        case Op::Release:
        case Op::Pause:
        case Op::Resume:
        case Op::Quit:
        case Op::Crash:
            if (tok.size() != 1) return cmd + " takes no arguments";
            break;
    }
    return "";
}

}  // namespace

// Stops at the first bad line and returns null, with "file:line: reason" in `error` when that is
// given. Blank and comment lines still count, so the number matches what an editor shows. An empty
// script is valid.
std::unique_ptr<ScriptedInput> ScriptedInput::Parse(const std::string& source,
                                                    const std::string& fileName,
                                                    std::string* error) {
    auto s = std::make_unique<ScriptedInput>();
    s->file_ = fileName;
    // A UTF-8 byte order mark (some editors start every file with one) is not a command.
    const bool bom = source.rfind("\xEF\xBB\xBF", 0) == 0;
    std::istringstream in(bom ? source.substr(3) : source);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        if (error) *error = fileName + ":" + std::to_string(lineNo) + ": " + what;
        return nullptr;
    };
    static const std::pair<const char*, Op> ops[] = {
        {"wait", Op::Wait},   {"frames", Op::Frames},   {"press", Op::Press},
        {"move", Op::Move},   {"release", Op::Release}, {"tap", Op::Tap},
        {"drag", Op::Drag},   {"key", Op::Key},         {"stick", Op::Stick},
        {"click", Op::Click}, {"type", Op::Type},       {"screenshot", Op::Screenshot},
        {"pause", Op::Pause}, {"resume", Op::Resume},   {"quit", Op::Quit},
        {"crash", Op::Crash}};
    while (std::getline(in, line)) {
        ++lineNo;
        // getline removes only the '\n', so a file with Windows line ends would keep a '\r' on
        // each line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<Token> tok;
        std::string terr;
        if (!Tokenize(line, &tok, &terr)) return fail(terr);
        if (tok.empty()) continue;
        Command c{};
        c.line = lineNo;
        bool known = false;
        for (auto& [name, op] : ops) {
            if (tok[0].text == name && !tok[0].quoted) {
                c.op = op;
                known = true;
            }
        }
        if (!known) return fail("unknown command \"" + tok[0].text + "\"");
        if (std::string e = ReadArguments(tok, c); !e.empty()) return fail(e);
        s->commands_.push_back(std::move(c));
    }
    return s;
}

// Returns null on failure, with the reason in `error` if the caller passed one. The file system
// calls take an error_code, so a bad path is reported and does not throw.
std::unique_ptr<ScriptedInput> ScriptedInput::Load(const std::string& path, std::string* error) {
    // A script is a small text file: a device or a pipe (/dev/zero) would be read for
    // ever, and a huge file is not a script anyone wrote.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (error)
            *error = std::filesystem::exists(path, ec) ? "script " + path + " is not a regular file"
                                                       : "cannot read script " + path;
        return nullptr;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxScriptBytes) {
        if (error)
            *error = "script " + path + " is too large (" + std::to_string(size) +
                     " bytes; at most " + std::to_string(kMaxScriptBytes) + ")";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read script " + path;
        return nullptr;
    }
    std::string text(size_t(size), '\0');
    in.read(text.data(), std::streamsize(size));
    // Keeps only what was really read: if the file shrank after its size was taken, the rest of
    // the buffer would be zero bytes.
    text.resize(size_t(in.gcount()));
    return Parse(text, path, error);
}

// Only the first failure is stored, and it is also what gets logged if Fail is called again.
void ScriptedInput::Fail(int line, const std::string& what) {
    if (error_.empty()) error_ = file_ + ":" + std::to_string(line) + ": " + what;
    Log::Error("Script", "{}", error_);
}

// Reports the failure itself, so callers only have to return false on null. Scene::Find goes first
// and handles plain names and paths from a root.
Node* ScriptedInput::FindNode(InputSystem& input, const std::string& name, int line) {
    Node* n = input.scene().Find(name);
    const size_t slash = name.find('/');
    if (!n && slash != std::string::npos) {
        // A path may start at any node: the first "A" in scene order that has "B".
        const std::string first = name.substr(0, slash), rest = name.substr(slash + 1);
        input.scene().ForEachNode([&](Node& cand) {
            // ForEachNode cannot be stopped early, so the !n test keeps the first match. For
            // "Panel/OK", a Panel without an OK below it is passed over and the search goes on to
            // the next Panel.
            if (!n && cand.name == first) n = cand.Find(rest);
        });
    }
    if (!n) Fail(line, "no node named \"" + name + "\"");
    return n;
}

// Turns a script position into screen coordinates as they are in this frame; a later change of the
// layout does not alter a point already resolved. On false the error has been recorded and *screen
// is not set.
bool ScriptedInput::Resolve(InputSystem& input, const Position& p, int line, vec2* screen) {
    if (!p.named) {
        *screen = ui::UI::ReferenceToScreen(p.reference);
        return true;
    }
    Node* n = FindNode(input, p.name, line);
    if (!n) return false;
    auto& ui = input.scene().GetOrAddSystem<ui::UISystem>();
    std::optional<vec2> s = ui.ScreenPointOf(*n);
    if (!s) {
        Fail(line, "node \"" + p.name + "\" is not on the screen (no camera sees it)");
        return false;
    }
    *screen = *s;
    return true;
}

// The order matters. Sticks come first because they must go on being held while a glide or a wait
// returns early below. The pointer's unfinished business comes next, then the two kinds of wait,
// and new commands last.
void ScriptedInput::Update(InputSystem& input, float realDt) {
    if (failed() || finished_) return;
    clock_ += double(realDt);

    // Held sticks: keep holding, let go when their time is up.
    for (auto& h : sticks_) {
        // The cast holds because RunStick stores nothing but joysticks. The reference is null once
        // the joystick is gone, and the entry is then dropped below.
        auto* j = static_cast<ui::Joystick*>(h.joystick.get());
        if (!j) continue;
        // The small tolerance is for summed frame times that end a hair short of the due time,
        // which would otherwise cost one more frame.
        if (clock_ + 1e-9 >= h.until)
            j->ReleaseHold();
        else
            j->Hold(h.direction);
    }
    // Must use the same test as the loop above: an entry dropped without its ReleaseHold would
    // leave the stick held.
    std::erase_if(sticks_,
                  [&](const HeldStick& h) { return !h.joystick || clock_ + 1e-9 >= h.until; });

    // Left by a drag of zero seconds in the previous frame. Commands after the drag run only once
    // this release has been fed.
    if (releasePending_) {
        releasePending_ = false;
        input.FeedPointerUp(0, pointer_);
    }
    if (glide_.active) {
        // A glide starts the frame after the game has seen its press (a press queued
        // behind a release is seen a frame late).
        if (!glide_.started && input.pendingPointerCount() > 0) return;
        if (!glide_.started) {
            glide_.started = true;
            // Counts this frame as part of the glide, so the pointer moves at once: 0.5 s at 0.1 s
            // a frame gives t = 0.2 now and 1 in the fifth frame.
            glide_.start = clock_ - double(realDt);
        }
        double t = glide_.duration > 0 ? (clock_ - glide_.start) / glide_.duration : 1.0;
        // Also stops a long frame from carrying the pointer past its target.
        if (t >= 1.0 - 1e-9) t = 1.0;
        pointer_ = glm::mix(glide_.from, glide_.to, float(t));
        input.FeedPointerMove(0, pointer_);
        // Later commands wait until the glide ends; the frame that ends it goes on to them, except
        // after a drag of zero seconds.
        if (t < 1.0) return;
        glide_.active = false;
        if (glide_.releaseAtEnd && glide_.duration > 0) {
            input.FeedPointerUp(0, pointer_);
        } else if (glide_.releaseAtEnd) {
            // No glide time: the game still sees one frame held at the end, or the
            // drag would read as a tap where it started.
            releasePending_ = true;
            return;
        }
    }
    if (framesLeft_ > 0) {
        // "frames 3" sets the counter to 3; the next two frames count it to 2 and 1 and return,
        // and the third reaches 0 and runs the next command.
        if (--framesLeft_ > 0) return;
    }
    // A negative value means that no wait is set.
    if (waitUntil_ >= 0) {
        if (clock_ + 1e-9 < waitUntil_) return;
        waitUntil_ = -1;
    }
    while (next_ < commands_.size()) {
        // next_ moves on before the command runs, so one that returns false is not repeated;
        // RunScreenshot steps it back when it wants another try.
        const Command& c = commands_[next_++];
        if (!Run(input, c)) return;
        if (failed() || finished_) return;
    }
    // The last command may leave input under way. Quitting waits for held sticks, the glide, a due
    // release and queued pointer events, so the game still gets them.
    if (sticks_.empty() && !glide_.active && !releasePending_ && !finished_ &&
        input.pendingPointerCount() == 0) {
        finished_ = true;
        Log::Info("Script", "{}: end of script, quitting", file_);
        Application::Quit();
    }
}

// Returns true when the next command may run in the same frame, false when Update has to stop for
// this frame, be it for a wait, a glide, a quit or a failure.
bool ScriptedInput::Run(InputSystem& input, const Command& c) {
    vec2 p;
    switch (c.op) {
        case Op::Wait:
            waitUntil_ = clock_ + c.seconds;
            return c.seconds <= 0;
        case Op::Frames:
            framesLeft_ = c.count;
            return c.count == 0;
        case Op::Press:
            if (!Resolve(input, c.a, c.line, &p)) return false;
            pointer_ = p;
            input.FeedPointerDown(0, p);
            return true;
        case Op::Tap:
            if (!Resolve(input, c.a, c.line, &p)) return false;
            pointer_ = p;
            input.FeedPointerDown(0, p);
            input.FeedPointerUp(0, p);
            return true;
        case Op::Release:
            input.FeedPointerUp(0, pointer_);
            return true;
        case Op::Move:
            if (!Resolve(input, c.a, c.line, &p)) return false;
            if (c.seconds <= 0) {
                pointer_ = p;
                input.FeedPointerMove(0, p);
                return true;
            }
            // Glides from the script's last pointer position and does not release at the end, so
            // press, move and release can be combined into a longer gesture.
            glide_ = {true, false, pointer_, p, 0, c.seconds, false};
            return false;
        case Op::Drag: {
            vec2 q;
            // Both ends are resolved before the press, so a wrong second name does not leave the
            // pointer down.
            if (!Resolve(input, c.a, c.line, &p) || !Resolve(input, c.b, c.line, &q)) return false;
            pointer_ = p;
            input.FeedPointerDown(0, p);
            glide_ = {true, false, p, q, 0, c.seconds, true};
            return false;
        }
        case Op::Key:
            // A keystroke takes its frame: what the key does (a dev key adding a part)
            // has happened before the next command runs.
            input.FeedKey(c.key);
            framesLeft_ = 1;
            return false;
        case Op::Stick:
            return RunStick(input, c);
        case Op::Click:
            return RunClick(input, c);
        case Op::Type: {
            auto kb = TouchScreenKeyboard::Current();
            if (!kb) {
                Fail(c.line, "type: no text field is being edited");
                return false;
            }
            kb->Append(c.text);
            return true;
        }
        case Op::Screenshot:
            return RunScreenshot(c);
        case Op::Pause:
            input.scene().Pause(true);
            return true;
        case Op::Resume:
            input.scene().Pause(false);
            return true;
        case Op::Quit:
            // Keeps Update from running the commands after this one if more frames follow.
            finished_ = true;
            Application::Quit();
            return false;
        case Op::Crash:
            Log::Warn("Script", "{}:{}: crash", file_, c.line);
            // Ends the process at once with status 3: no destructors, no atexit handlers and no
            // Scene::Quit.
            _exit(3);
    }
    return true;
}

// Returns without waiting for the hold to end, so the commands that follow run while the stick is
// held, and several sticks can be held together.
bool ScriptedInput::RunStick(InputSystem& input, const Command& c) {
    Node* n = FindNode(input, c.text, c.line);
    if (!n) return false;
    auto* j = n->GetComponent<ui::Joystick>();
    // The node may be a parent of the joystick; inactive children are searched as well.
    if (!j) j = n->GetComponentInChildren<ui::Joystick>(true);
    if (!j) {
        Fail(c.line, "node \"" + c.text + "\" has no joystick");
        return false;
    }
    // A new hold replaces the old one on the same joystick. With "stick A 1 0 1" followed by
    // "stick A 0 1 5", the first entry would otherwise let go after 1 s.
    std::erase_if(sticks_, [&](const HeldStick& h) { return h.joystick.get() == j; });
    j->Hold(c.direction);
    sticks_.push_back({Ref<Component>(j), c.direction, clock_ + c.seconds});
    return true;
}

// Works on the control directly and feeds no pointer event, so the node needs no place on the
// screen. A control on the node itself wins over a button among its children.
bool ScriptedInput::RunClick(InputSystem& input, const Command& c) {
    Node* n = FindNode(input, c.text, c.line);
    if (!n) return false;
    bool done = false, found = false;
    if (auto* b = n->GetComponent<ui::Button>())
        found = true, done = b->Press();
    else if (auto* t = n->GetComponent<ui::Toggle>())
        found = true, done = t->Press();
    else if (auto* f = n->GetComponent<ui::InputField>()) {
        found = true;
        done = f->IsInteractable();
        f->ActivateInputField();
    } else if (auto* bc = n->GetComponentInChildren<ui::Button>(true)) {
        found = true;
        done = bc->Press();
    }
    if (!found) {
        Fail(c.line, "node \"" + c.text + "\" has no button");
        return false;
    }
    // Only logged: a disabled control does not fail the script, while a node with no control does.
    if (!done) Log::Info("Script", "{}:{}: \"{}\" is not interactable now", file_, c.line, c.text);
    return true;
}

bool ScriptedInput::RunScreenshot(const Command& c) {
    if (frameDrawn && !frameDrawn()) {
        // Update has already moved past this command. While no frame is drawn, the commands after
        // it wait too. With no frameDrawn set, the shot is tried at once.
        --next_;  // run it again next frame
        return false;
    }
    if (!onScreenshot) {
        Log::Warn("Script", "{}:{}: no renderer; screenshot {} skipped", file_, c.line, c.text);
    } else if (!onScreenshot(c.text)) {
        Fail(c.line, "cannot write screenshot " + c.text);
        return false;
    }
    return true;
}

// Returns the script player, which the input system owns, or null. Null means either live input
// (empty scriptPath) or a failure, in which case the reason is in `error` if given and no source
// has been set.
ScriptedInput* InstallInput(Scene& scene, const std::string& scriptPath, std::string* error) {
    if (Status st = ui::Font::CheckFonts(); !st) {
        if (error) *error = st.error();
        return nullptr;
    }
    auto& input = scene.GetOrAddSystem<InputSystem>();
    scene.GetOrAddSystem<ui::UISystem>();
    if (scriptPath.empty()) {
        input.SetSource(std::make_unique<LiveInput>());
        return nullptr;
    }
    auto s = ScriptedInput::Load(scriptPath, error);
    if (!s) return nullptr;
    ScriptedInput* raw = s.get();
    // Looks the renderer up without creating it, so it must have been added to the scene before
    // this call; otherwise screenshots are skipped with a warning.
    if (RenderSystem* r = scene.GetSystem<RenderSystem>()) {
        raw->frameDrawn = [r] {
            // With the Null backend this counts as drawn, so a screenshot command goes straight to
            // the skip below and does not hold up the script.
            return r->backend() == RenderBackendKind::Null || r->builtFrame();
        };
        raw->onScreenshot = [r](const std::string& path) {
            if (r->backend() == RenderBackendKind::Null) {
                Log::Warn("Script", "nothing is drawn; screenshot {} skipped", path);
                // A skipped screenshot counts as done; false would make RunScreenshot fail the
                // script.
                return true;
            }
            Status st = r->SaveScreenshot(path);
            if (!st) Log::Error("Script", "{}", st.error());
            return st.ok();
        };
    }
    // This empties `s`, which is why the plain pointer was taken earlier.
    input.SetSource(std::move(s));
    return raw;
}

}  // namespace platform
