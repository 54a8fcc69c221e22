// InputField: a one-line text field. A click focuses it and opens the on-screen
// keyboard (TouchScreenKeyboard) with the field's text and character limit; the
// desktop keyboard and scripts (`type TEXT`) type into that keyboard, and the field
// follows its text every frame, raising onValueChanged on every change. Return (or
// the keyboard's Done), Escape, or a press anywhere else ends the edit and raises
// onEndEdit. Setting the text from code also raises onValueChanged when it changes.
#pragma once

#include "platform/core/Keyboard.h"
#include "platform/scene/Event.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>

namespace platform::ui {

class InputField : public Selectable {
public:
    Ref<Text> textComponent;
    Ref<Text> placeholder;   // shown while the text is empty
    int characterLimit = 0;  // code points; 0: no limit
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    void SetText(const std::string& utf8);  // cut to characterLimit
    void SetTextWithoutNotify(const std::string& utf8);

    bool isFocused() const { return keyboard_ != nullptr; }
    const std::shared_ptr<TouchScreenKeyboard>& keyboard() const { return keyboard_; }
    void ActivateInputField();
    void DeactivateInputField();  // ends the edit (keeps the text)

    // UI system, once per frame after typing was routed to the keyboard.
    void Step();

    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable() override;
    void Start() override;

private:
    void Show();
    void Sync();
    std::string text_;
    std::shared_ptr<TouchScreenKeyboard> keyboard_;
};

}  // namespace platform::ui
