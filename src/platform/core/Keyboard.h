// The on-screen keyboard: opened with a starting text and options, it stays active
// until the player confirms (Done) or cancels. On desktop the UI draws it as a panel
// and the physical keyboard types into it; scripts feed it with `type TEXT`.
#pragma once

#include <memory>
#include <string>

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
