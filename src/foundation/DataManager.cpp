/*
 * Keeps the level and the player name within their limits when they are read, and turns
 * application pause and quit into onSave events. The level steps start from GetLevel, so they work
 * on a clamped value, and both reading and writing the name go through CleanName.
 */
#include "foundation/DataManager.h"

#include "platform/core/Log.h"
#include "platform/json/Json.h"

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
    // Raised before the base call sets isQuitting.
    onSave.Raise();
    QVBehaviour::OnApplicationQuit();
}

int DataManager::GetLevel() const {
    // Game's first frame reports a stored level out of range and rewrites it.
    return std::clamp(GetInt(LEVEL, DEFAULT_LEVEL), DEFAULT_LEVEL, kMaxLevel);
}

int DataManager::NextLevel() {
    // GetLevel is at most kMaxLevel, so the addition cannot overflow; at 1000000 the result stays
    // 1000000.
    const int level = std::min(GetLevel() + 1, kMaxLevel);
    SetInt(LEVEL, level);
    return level;
}

std::string DataManager::CleanName(const std::string& name, std::string* why) {
    if (!platform::IsValidUtf8(name)) {
        if (why) *why = "not UTF-8 text";
        return "";
    }
    std::string out;
    int chars = 0;
    bool controls = false, cut = false;
    for (size_t i = 0; i < name.size();) {
        // Unsigned, because where char is signed a byte from 0x80 up would be negative and pass as
        // a control character.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The lead byte gives the character's length: 0x41 is 1 byte, 0xC3 is 2, 0xE2 is 3. This
        // relies on the UTF-8 check above, which also keeps i + n inside the text.
        const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        // C0 controls, DEL and the C1 controls (U+0080..U+009F, 0xC2 0x80..0x9F)
        const bool control =
            c < 0x20 || c == 0x7F ||
            (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0);
        // Controls are tested before the limit, so they don't count towards it: 16 letters and a
        // trailing tab lose the tab but are not reported as cut.
        if (control) {
            controls = true;
        } else if (chars >= kMaxNameChars) {
            cut = true;
            break;
        } else {
            out.append(name, i, n);
            ++chars;
        }
        i += n;
    }
    if (why) {
        *why = controls && cut ? "control characters dropped and cut to " +
                                     std::to_string(kMaxNameChars) + " characters"
               : controls ? "control characters dropped"
               : cut      ? "cut to " + std::to_string(kMaxNameChars) + " characters"
                          : "";
    }
    return out;
}

std::string DataManager::GetPlayerName() const {
    const std::string stored = GetString(kPlayerNameKey, "");
    std::string why;
    std::string name = CleanName(stored, &why);
    if (!why.empty() && !_nameReported) {
        _nameReported = true;
        platform::Log::Error("Save", "{} ({} bytes) refused: {}", GetKey(kPlayerNameKey),
                             stored.size(), why);
    }
    return name;
}

void DataManager::SetPlayerName(const std::string& name) {
    SetString(kPlayerNameKey, CleanName(name));
}

int DataManager::PrevLevel() {
    int level = std::max(GetLevel() - 1, DEFAULT_LEVEL);
    SetInt(LEVEL, level);
    return level;
}

bool DataManager::IsUnlockNumCharacter(int num) {
    // Written before the read, so 0 is unlocked even in an empty store. Character 3 is stored
    // under "NUMCHARACTER31", the last 1 being the version.
    UnlockNumCharacter(0);  // character 0 is always unlocked
    return GetInt(NUMCHARACTER + std::to_string(num), 0) == 1;
}

}  // namespace Quavel
