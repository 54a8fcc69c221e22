// ForgeHomeEntry: the forge's steps on entering the home screen, run on the first
// frame: a fresh display tank (ForgeMenu::CreateNewPrefab), then the saved parts
// (RetrieveInfo). It stands in for the game's state machine, which runs the same two
// steps each time it enters Home; once that exists the home scene drops this.
#pragma once

#include "foundation/QVBehaviour.h"

namespace Quavel {

class ForgeMenu;

class ForgeHomeEntry : public QVBehaviour {
public:
    Ref<ForgeMenu> forge;

    void Start() override;
};

}  // namespace Quavel
