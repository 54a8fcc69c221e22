/*
 * Keeps a text field in step with the on-screen keyboard it opens. keyboard_ doubles as the focus
 * flag: ActivateInputField sets it, Step pulls typed text through Sync, and DeactivateInputField
 * clears it and reports the end of the edit. Show must follow a change of text or focus, since
 * both the cursor bar and the placeholder depend on them.
 */
#include "platform/ui/InputField.h"

#include "platform/scene/Node.h"

namespace platform::ui {

namespace {
std::string Cut(const std::string& s, int limit) {
    if (limit <= 0) return s;
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 code point, so the cut falls only before a
        // lead byte: with limit 1, a two-byte letter followed by "a" keeps both its bytes.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == size_t(limit)) return s.substr(0, i);
            ++n;
        }
    }
    return s;
}
}  // namespace

void InputField::SetTextWithoutNotify(const std::string& utf8) {
    text_ = Cut(utf8, characterLimit);
    if (keyboard_) keyboard_->SetText(text_);
    Show();
}

void InputField::SetText(const std::string& utf8) {
    std::string before = text_;
    SetTextWithoutNotify(utf8);
    if (text_ != before) onValueChanged.Raise(text_);
}

void InputField::ActivateInputField() {
    if (keyboard_ || !IsInteractable()) return;
    TouchScreenKeyboard::Options o;
    o.characterLimit = characterLimit;
    keyboard_ = TouchScreenKeyboard::Open(text_, o);
    Show();
}

void InputField::DeactivateInputField() {
    if (!keyboard_) return;
    Sync();  // typing that arrived in this very frame still counts
    // The field lets go of the keyboard before onEndEdit is raised, so a handler sees it unfocused
    // and can activate it again.
    auto kb = std::move(keyboard_);
    keyboard_.reset();
    if (kb->active()) kb->Submit();
    Show();
    onEndEdit.Raise(text_);
}

void InputField::Sync() {
    if (keyboard_ && keyboard_->text() != text_) {
        text_ = Cut(keyboard_->text(), characterLimit);
        Show();
        onValueChanged.Raise(text_);
    }
}

void InputField::Step() {
    if (!keyboard_) return;
    Sync();
    if (!keyboard_ || !keyboard_->active() || TouchScreenKeyboard::Current() != keyboard_)
        DeactivateInputField();
}

void InputField::OnPointerUp(const PointerEventData& e) {
    // Read before the base call, which clears down_.
    const bool click = down_ && e.over && IsInteractable();
    Selectable::OnPointerUp(e);
    if (click) ActivateInputField();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::Start() {
    Show();
}

void InputField::Show() {
    if (Text* t = textComponent.get()) t->text = keyboard_ ? text_ + "|" : text_;
    if (Text* p = placeholder.get()) {
        const bool want = text_.empty() && !keyboard_;
        // A placeholder on the field's own node is left alone, as hiding it would deactivate the
        // field too.
        if (&p->node() != &node() && p->node().activeSelf() != want) p->node().SetActive(want);
    }
}

}  // namespace platform::ui
