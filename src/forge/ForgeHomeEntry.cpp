/*
 * Refills the forge's slots only after CreateNewPrefab has emptied and rebound them.
 */
#include "forge/ForgeHomeEntry.h"

#include "forge/ForgeMenu.h"

namespace Quavel {

void ForgeHomeEntry::Start() {
    if (!forge) return;
    forge->CreateNewPrefab();
    forge->RetrieveInfo();
}

}  // namespace Quavel
