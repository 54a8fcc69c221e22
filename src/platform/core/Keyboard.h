// The on-screen keyboard: opened with a starting text and options, it stays active
// until the player confirms (Done) or cancels. On desktop the UI draws it as a panel
// and the physical keyboard types into it; scripts feed it with `type TEXT`.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class TouchScreenKeyboard {
public:
    enum class Status { Visible, Done, Canceled, LostFocus };

    struct Options {
        int keyboardType = 0;
        bool autocorrection = true;
        bool multiline = false;
        bool secure = false;
        bool alert = false;
        std::string placeholder;
        int characterLimit = 0;  // 0: no limit
    };

    // Opens a keyboard (closing any other that is open) and returns it.
    static std::shared_ptr<TouchScreenKeyboard> Open(const std::string& text, const Options& o);
    // The keyboard currently open, if any.
    static std::shared_ptr<TouchScreenKeyboard> Current();

    // Where a tap opens a text field, as of the last frame: each field's rectangle in
    // screen pixels (y up), for the fields a hit test at their centre finds themselves.
    // A phone's browser shows its keyboard only when the page focuses an input inside
    // the touch's own event, before the game's frame sees the tap: the page's touch
    // handler reads these.
    struct TapArea {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool Contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    };
    static void SetTapAreas(std::vector<TapArea> areas);
    static const std::vector<TapArea>& TapAreas();

    bool active() const { return status_ == Status::Visible; }
    Status status() const { return status_; }
    const std::string& text() const { return text_; }
    const Options& options() const { return options_; }

    // Typing (UTF-8); the character limit counts code points.
    void Append(const std::string& utf8);
    void Backspace();
    void SetText(const std::string& utf8);
    void Submit() { status_ = Status::Done; }
    void Cancel() { status_ = Status::Canceled; }

private:
    std::string text_;
    Options options_;
    Status status_ = Status::Visible;
};

}  // namespace platform
