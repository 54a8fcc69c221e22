// Input: what the player did this frame, read by game code through static calls.
//
// - The primary pointer: the left mouse button, or the first finger on a touch
//   screen. Pressed / held / released this frame and its position in screen pixels
//   (origin bottom-left, y up). A press and a release never land in the same frame:
//   a release that arrives in the frame of its press is reported in the next frame,
//   so "pressed" is always followed by at least one frame of "held" semantics ending
//   in "released".
// - Keys pressed this frame and keys held down: letters and digits by their ASCII code (letters in
// lower
//   case, whatever the shift state), the named keys of `Key` below.
// - Text typed this frame (UTF-8), for text fields and the on-screen keyboard.
// - A gamepad (SDL's game controller API): left and right stick in [-1, 1] per axis
//   (y up, a small radial dead zone applied), and the fire button (south button or
//   right trigger).
// - Extra touches beyond the first (ids 1, 2, ...), which the user interface uses to
//   work two sticks at once.
//
// State is latched once per frame by InputSystem's PreUpdate (before Update), from an
// InputSource: LiveInput (SDL events) or ScriptedInput (--script FILE). Without an
// InputSystem in the current scene every query answers "nothing".
#pragma once

#include "platform/core/Math.h"

#include <string>

namespace platform {

// Named keys; letters and digits use their ASCII codes ('a', '7').
namespace Key {
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Delete = 127;
inline constexpr int Left = 0x101;
inline constexpr int Right = 0x102;
inline constexpr int Up = 0x103;
inline constexpr int Down = 0x104;
// The full-screen switch: F11, or Alt+Enter (a desktop window's usual two).
inline constexpr int Fullscreen = 0x10B;
}  // namespace Key

enum class GamepadButton { Fire };
enum class GamepadStick { None, Left, Right };

class Input {
public:
    // Button 0 is the primary pointer; other buttons answer false.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    // Screen pixels, origin bottom-left; the last known position when nothing is down.
    static vec2 mousePosition();

    static bool GetKeyDown(int key);
    // Held down now (a live keyboard; a scripted `key` counts in its frame only).
    static bool GetKey(int key);
    // Text typed this frame, UTF-8 (empty most frames).
    static const std::string& inputString();

    static bool gamepadConnected();
    static vec2 GetGamepadStick(GamepadStick stick);
    static bool GetGamepadButtonDown(GamepadButton b);
    static bool GetGamepadButton(GamepadButton b);
};

}  // namespace platform
