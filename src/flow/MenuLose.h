// MenuLose: the defeat screen. Each showing: the text "lose_your_rank" of the player's
// language ("Your rank #{rank}", "你的排名 #{rank}") with the player's place in the
// battle's ranking (the stored nickname's index in the ranking list + 1, so a name
// missing from the list reads 0), one trophy per destroyed tank (TrophyRow) and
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
    // The language tables' text, "{rank}" standing for the place; the Chinese text is
    // the one used where no language service runs.
    static constexpr const char* kRankKey = "lose_your_rank";
    static constexpr const char* kRankFallback = "你的排名 #{rank}";

    Ref<platform::ui::Button> bRetry;
    Ref<platform::ui::Image> FillLoot;
    Ref<platform::Node> alignTrophies;
    Ref<platform::ui::Image> newRank;
    Ref<platform::ui::Text> textLose;

    // `format` with "{rank}" replaced by (index of name in list + 1; 0 when missing).
    static std::string RankText(const std::vector<std::string>& rankNameList,
                                const std::string& name, const std::string& format = kRankFallback);

    void OnEnable() override;
    void Start() override;

private:
    ScreenExit _exit;
};

}  // namespace Quavel
