// MenuGame: the battle overlay. Back (bBack) leaves the battle for the home screen
// through the interstitial (no reward, no level change); the sound button (bSound,
// shown only to players in one of the four sound samples) switches sound effects for
// this run; the health bar (fillLife) eases to the tank's health and blinks red on a
// hit and returns to its colour, which goes from green (full) through yellow to red
// (empty) with the health left. `controls` is the overlay node that holds the battle
// controls (the move and turret sticks and the fire button, with their controller,
// which the battle's own components are handed by content/): Game shows it in battle
// and hides it at home. `deadCount` and `rankNames` read the battle's survivor ranking
// (which shows on this overlay) for the result screens.
#pragma once

#include "flow/ScreenExit.h"
#include "foundation/QVBehaviour.h"

namespace platform::ui {
class Button;
class Image;
}  // namespace platform::ui

#include <functional>
#include <string>
#include <vector>

namespace Quavel {

class MenuGame : public QVBehaviour {
public:
    // The sound button's tint: on, and off (alpha 100 of 255).
    static constexpr platform::vec4 kSoundOnTint{79 / 255.f, 176 / 255.f, 70 / 255.f, 1.f};
    static constexpr platform::vec4 kSoundOffTint{79 / 255.f, 176 / 255.f, 70 / 255.f, 100 / 255.f};

    Ref<platform::ui::Button> bBack;
    Ref<platform::ui::Button> bSound;
    Ref<platform::ui::Image> bSoundImage;  // the tinted picture of the sound button
    Ref<platform::Node> controls;          // parent of the sticks and the fire button
    Ref<platform::ui::Image> fillLife;     // health bar (fill amount)
    // The battle's survivor ranking as the flow reads it when a battle ends: enemy tanks
    // destroyed in this battle, and the tanks' names in ranking order. The ranking is
    // the battle's; content/ wires both to it. Unset: 0 and no names.
    std::function<int()> deadCount;
    std::function<std::vector<std::string>()> rankNames;
    bool _soundOn = true;
    float _healthFraction = 1.f;  // what the bar shows, 0..1

    // The health bar's colour for a fraction of health left (0..1, clamped): green when
    // full, yellow at half, red when empty.
    static platform::vec4 HealthColor(float fraction);

    // Health bar eases to currentHP / maxHp over 0.5 s; its colour follows (at once
    // when health goes up, as at a battle's start; through BlinkRed after a hit).
    void UpdateHPBar(float maxHp, float currentHP);
    // Health bar tint to red over 0.25 s, then back to the colour of the health left
    // over 0.1 s.
    void BlinkRed();
    // Reads the stored sound switch and hooks the sound button.
    void SoundButton();
    // One press of the sound button.
    void ToggleSound();

    void OnEnable() override;
    void Start() override;
    // Esc (or a phone's back button) leaves the battle as the back button does: it
    // presses bBack, so the interstitial and the one-exit rule apply alike.
    void Update() override;

private:
    ScreenExit _exit;
    bool _soundHooked = false;
};

}  // namespace Quavel
