/*
 * Registers the save data on creation, raises onSave on pause and quit, and steps the stored
 * level.
 */
#include "foundation/DataManager.h"

#include <algorithm>

namespace Quavel {

void DataManager::Awake() {
    QVBehaviour::Awake();
    set_dataManager(this);
}

void DataManager::OnApplicationPause(bool paused) {
    if (paused) onSave.Raise();
}

void DataManager::OnApplicationQuit() {
    onSave.Raise();
    QVBehaviour::OnApplicationQuit();
}

int DataManager::NextLevel() {
    int level = GetLevel() + 1;
    SetInt(LEVEL, level);
    return level;
}

int DataManager::PrevLevel() {
    // Stops at the first level: from 1, max(0, 1) stores 1 again.
    int level = std::max(GetLevel() - 1, DEFAULT_LEVEL);
    SetInt(LEVEL, level);
    return level;
}

bool DataManager::IsUnlockNumCharacter(int num) {
    // This query also writes, so number 0 passes the check below even on a fresh save.
    UnlockNumCharacter(0);  // character 0 is always unlocked
    return GetInt(NUMCHARACTER + std::to_string(num), 0) == 1;
}

}  // namespace Quavel
