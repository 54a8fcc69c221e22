// The four screens of the loop, laid out on the portrait reference canvas of
// 1248 × 2688 in the home header's style (gold titles with a dark outline, rounded
// pills, round buttons): the home screen's play button, nickname field and rank
// picture join the home header's canvas; the battle overlay, the win screen and the
// defeat screen are canvases of their own. Every text comes from the language tables.
#pragma once

#include "platform/scene/Scene.h"

namespace Quavel {
class MenuHome;
class MenuGame;
class MenuWin;
class MenuLose;
}  // namespace Quavel

namespace content {

Quavel::MenuHome* BuildMenuHome(platform::Node& homeHud);
Quavel::MenuGame* BuildMenuGame(platform::Scene& scene);
Quavel::MenuWin* BuildMenuWin(platform::Scene& scene);
Quavel::MenuLose* BuildMenuLose(platform::Scene& scene);

}  // namespace content
