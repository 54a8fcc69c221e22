// MenuWin: the win screen. Each showing: the pop-up grows from 0.1 to full size over
// 1 s (in-quart), the "new rank" text and the glow behind the rank pulse (0.7 and back,
// 0.5 s each way), the glow spins (180 degrees every 3 s), one trophy per destroyed
// tank pops in (TrophyRow), and the rank picture shows the advanced level. Next
// (bNext) goes home through the interstitial.
#pragma once

#include "flow/ScreenExit.h"
#include "foundation/QVBehaviour.h"

namespace platform::ui {
class Button;
class Image;
}  // namespace platform::ui

namespace Quavel {

class MenuWin : public QVBehaviour {
public:
    Ref<platform::ui::Button> bNext;
    Ref<platform::ui::Image> FillLoot;
    Ref<platform::ui::Image> newRank;
    Ref<platform::Node> winMenu;
    Ref<platform::Node> upRankMenu;
    Ref<platform::Node> alignTrophies;
    Ref<platform::Node> popUp;
    Ref<platform::Node> textNewRank;
    Ref<platform::Node> glowBehind;

    // Opens the pop-up and schedules the trophies.
    void WinMenu();

    void OnEnable() override;
    void Start() override;

private:
    ScreenExit _exit;
};

}  // namespace Quavel
