// LiveInput: the player's real input from SDL events (mouse, touch, keyboard, text,
// game controllers). Listens on the shared SDL event pump (the app loop pumps once
// per frame) and converts window coordinates to screen pixels with y up.
//
// Touch: the first finger down is the primary pointer (id 0) until it lifts; other
// fingers get ids 1, 2, ... SDL's mouse events synthesised from touches are ignored,
// so a touch is never counted twice.
#pragma once

#include "platform/input/InputSystem.h"

namespace platform {

class LiveInput : public InputSource {
public:
    LiveInput();
    ~LiveInput() override;
    void Update(InputSystem& input, float realDt) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
