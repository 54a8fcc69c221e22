// LevelBadge: the home header's "Level N". Keeps its text in step with the saved level
// (it rises after each won battle) and with the language: `word` is "Level" in the
// player's language, set by the badge's localised element.
//
// A level gained shows as a short celebration the next time the home screen is up
// (0.3 s in): the badge punches, a glow behind it flares and spins (kGlowSeconds), and
// "LevelUp" plays. The last level celebrated is stored ("LevelCelebrated"), so each
// level is celebrated once, after a kill too; a save that has none (a fresh install, or
// one from before) starts at its current level with no celebration.
#pragma once

#include "foundation/QVBehaviour.h"

#include <string>

namespace platform::ui {
class Text;
}

namespace Quavel {

class LevelBadge : public QVBehaviour {
public:
    static constexpr const char* kCelebratedKey = "LevelCelebrated";
    static constexpr float kDelay = 0.3f;        // seconds of game time after home shows
    static constexpr float kGlowSeconds = 1.6f;  // the glow's flare, in and out

    Ref<platform::ui::Text> text;
    std::string word;          // "Level" in the player's language
    Ref<platform::Node> glow;  // optional: behind the badge, hidden but while celebrating

    // Shows word + " " + the saved level.
    void Refresh();
    void SetWord(const std::string& w);
    // Plays the celebration now (the level in the badge is the new one).
    void Celebrate();
    bool IsCelebrating() const { return _celebrating; }
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    int _shown = -1;
    bool _celebrating = false;
    bool _scheduled = false;
};

}  // namespace Quavel
