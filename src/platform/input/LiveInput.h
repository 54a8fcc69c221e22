// LiveInput: the player's real input from SDL events (mouse, touch, keyboard, text,
// game controllers). Listens on the shared SDL event pump (the app loop pumps once
// per frame) and converts window coordinates to screen pixels with y up.
//
// Touch: the first finger down is the primary pointer (id 0) until it lifts; other
// fingers get ids 1, 2, ... SDL's mouse events synthesised from touches are ignored,
// so a touch is never counted twice.
#pragma once

#include "platform/input/InputSystem.h"

#include <string>
#include <vector>

namespace platform {

// A pointer, key or text event a backend's callbacks collected since the last frame.
struct PendingInput {
    enum Kind { Down, Move, Up, Key, Text } kind;
    int id;
    vec2 pos;
    int key;
    std::string text;
};

// Feeds `pending` to `input` in the order it arrived, and empties it.
inline void FeedPending(InputSystem& input, std::vector<PendingInput>& pending) {
    for (auto& p : pending) {
        switch (p.kind) {
            case PendingInput::Down:
                input.FeedPointerDown(p.id, p.pos);
                break;
            case PendingInput::Move:
                input.FeedPointerMove(p.id, p.pos);
                break;
            case PendingInput::Up:
                input.FeedPointerUp(p.id, p.pos);
                break;
            case PendingInput::Key:
                input.FeedKey(p.key);
                break;
            case PendingInput::Text:
                input.FeedText(p.text);
                break;
        }
    }
    pending.clear();
}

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
