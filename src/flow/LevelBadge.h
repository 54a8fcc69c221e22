// LevelBadge: the home header's "Level N". Keeps its text in step with the saved level
// (it rises after each won battle) and with the language: `word` is "Level" in the
// player's language, set by the badge's localised element.
#pragma once

#include "foundation/QVBehaviour.h"

#include <string>

namespace platform::ui {
class Text;
}

namespace Quavel {

class LevelBadge : public QVBehaviour {
public:
    Ref<platform::ui::Text> text;
    std::string word;  // "Level" in the player's language

    // Shows word + " " + the saved level.
    void Refresh();
    void SetWord(const std::string& w);
    void Update() override;

private:
    int _shown = -1;
};

}  // namespace Quavel
