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
#include <utility>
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

// Pointer ids for the fingers after the first (which is pointer 0): each new finger
// takes the lowest id from 1 up that no finger down holds. `Key` is the backend's
// own finger identifier.
template <class Key>
class FingerIds {
public:
    // The finger's pointer id; a finger not down yet gets one when `create`, else -1.
    int Get(Key finger, bool create) {
        for (auto& [f, id] : ids_)
            if (f == finger) return id;
        if (!create) return -1;
        int next = 1;
        for (bool taken = true; taken;) {
            taken = false;
            for (auto& e : ids_) taken |= e.second == next;
            if (taken) ++next;
        }
        ids_.push_back({finger, next});
        return next;
    }
    // The finger lifted: its id is free again.
    void Release(Key finger) {
        std::erase_if(ids_, [&](auto& e) { return e.first == finger; });
    }

private:
    std::vector<std::pair<Key, int>> ids_;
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
