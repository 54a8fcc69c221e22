// MenuLose: the defeat screen. Each showing: the text "你的排名 #" + the player's place
// in the battle's ranking (the stored nickname's index in the ranking list + 1, so a
// name missing from the list reads 0), one trophy per destroyed tank (TrophyRow) and
// the rank picture. The loot bar fills to a third over 1 s. Retry (bRetry) goes home
// through the interstitial.
#pragma once

#include "flow/ScreenExit.h"
#include "foundation/QVBehaviour.h"

#include <string>
#include <vector>

namespace platform::ui {
class Button;
class Image;
class Text;
}  // namespace platform::ui

namespace Quavel {

class MenuLose : public QVBehaviour {
public:
    static constexpr const char* kRankPrefix = "你的排名 #";

    Ref<platform::ui::Button> bRetry;
    Ref<platform::ui::Image> FillLoot;
    Ref<platform::Node> alignTrophies;
    Ref<platform::ui::Image> newRank;
    Ref<platform::ui::Text> textLose;

    // "你的排名 #" + (index of name in list + 1; 0 when missing).
    static std::string RankText(const std::vector<std::string>& rankNameList,
                                const std::string& name);

    void OnEnable() override;
    void Start() override;

private:
    ScreenExit _exit;
};

}  // namespace Quavel
