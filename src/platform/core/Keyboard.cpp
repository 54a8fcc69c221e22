/*
 * Keeps one on-screen keyboard slot per engine context and edits its UTF-8 text by whole code
 * points. Open fills the slot and shares ownership with the caller, so a replaced keyboard can
 * still be asked for its text and status. Starting text passes through Append like typed text, so
 * both obey the options.
 */
#include "platform/core/Keyboard.h"

#include "platform/core/Engine.h"

namespace platform {
namespace {
// The on-screen keyboard open in the current engine context, and where a tap would
// open a text field.
struct KeyboardState {
    std::shared_ptr<TouchScreenKeyboard> open;
    std::vector<TouchScreenKeyboard::TapArea> tapAreas;
};
std::shared_ptr<TouchScreenKeyboard>& CurrentSlot() {
    return Engine::Current().Get<KeyboardState>().open;
}
std::vector<TouchScreenKeyboard::TapArea>& TapSlot() {
    return Engine::Current().Get<KeyboardState>().tapAreas;
}
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    // Continuation bytes (10xxxxxx) are skipped: "é" is C3 A9 and counts as 1.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
}  // namespace

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text,
                                                               const Options& o) {
    auto& cur = CurrentSlot();
    // One already done or cancelled keeps that status.
    if (cur && cur->active()) cur->status_ = Status::LostFocus;
    cur = std::make_shared<TouchScreenKeyboard>();
    // Set before the text, because Append reads the limit and the multiline flag.
    cur->options_ = o;
    cur->SetText(text);
    return cur;
}

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Current() {
    auto& cur = CurrentSlot();
    // A finished keyboard stays in the slot but is reported as null.
    return cur && cur->active() ? cur : nullptr;
}

void TouchScreenKeyboard::SetTapAreas(std::vector<TapArea> areas) {
    TapSlot() = std::move(areas);
}
const std::vector<TouchScreenKeyboard::TapArea>& TouchScreenKeyboard::TapAreas() {
    return TapSlot();
}

void TouchScreenKeyboard::Append(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        if (!options_.multiline && (c == '\n' || c == '\r')) {
            ++i;
            continue;
        }
        // Recounted for each character: with a limit of 3, "naïve" stops at "naï", which is 4
        // bytes.
        if (options_.characterLimit > 0 && CodePoints(text_) >= size_t(options_.characterLimit))
            break;
        text_.append(utf8, i, len);
        i += len;
    }
}

void TouchScreenKeyboard::Backspace() {
    if (text_.empty()) return;
    // Steps back over continuation bytes to the lead byte, so a multi-byte character goes whole.
    size_t i = text_.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
    text_.erase(i);
}

void TouchScreenKeyboard::SetText(const std::string& utf8) {
    text_.clear();
    Append(utf8);
}

}  // namespace platform
