// DataManager: the game's own save data (level, pseudo, characters) and the onSave
// event, built with prefix "" and version 1. Registered as DATAMANAGER.
#pragma once

#include "foundation/ADataManager.h"

namespace Quavel {

class DataManager : public ADataManager {
public:
    static inline const std::string PSEUDO = "PSEUDO";
    static inline const std::string LEVEL = "LEVEL";
    static inline const std::string NUMCHARACTER = "NUMCHARACTER";
    static constexpr int DEFAULT_LEVEL = 1;

    DataManager() : ADataManager("", 1) {}

    platform::Event<> onSave;

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    int GetLevel() const { return GetInt(LEVEL, DEFAULT_LEVEL); }
    int NextLevel();
    int PrevLevel();
    std::string GetPseudo() const { return GetString(PSEUDO, "Player"); }
    void SetPseudo(const std::string& pseudo) { SetString(PSEUDO, pseudo); }
    int GetNumCharacter() const { return GetInt(NUMCHARACTER, -1); }
    void SetNumCharacter(int num) { SetInt(NUMCHARACTER, num); }
    void UnlockNumCharacter(int num) { SetInt(NUMCHARACTER + std::to_string(num), 1); }
    bool IsUnlockNumCharacter(int num);
    void Save() { onSave.Raise(); }
};

}  // namespace Quavel
