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

    // Levels run from 1 to kMaxLevel: far past what a player reaches, and far below an
    // int's overflow. A stored level outside it (a damaged or edited save) reads as the
    // nearest end of the range (Game's first frame logs it once and stores that).
    static constexpr int kMaxLevel = 1000000;
    int GetLevel() const;
    int NextLevel();  // stays at kMaxLevel there
    int PrevLevel();
    std::string GetPseudo() const { return GetString(PSEUDO, "Player"); }
    void SetPseudo(const std::string& pseudo) { SetString(PSEUDO, pseudo); }
    int GetNumCharacter() const { return GetInt(NUMCHARACTER, -1); }
    void SetNumCharacter(int num) { SetInt(NUMCHARACTER, num); }
    void UnlockNumCharacter(int num) { SetInt(NUMCHARACTER + std::to_string(num), 1); }
    bool IsUnlockNumCharacter(int num);
    void Save() { onSave.Raise(); }

    // The nickname (stored under "PlayerName"): at most kMaxNameChars characters, the
    // name field's limit, with no control characters. A stored name that is not UTF-8
    // reads as empty (a new one is made), a longer one is cut, each with one log line
    // per run; SetPlayerName drops control characters and cuts the same way.
    static constexpr const char* kPlayerNameKey = "PlayerName";
    static constexpr int kMaxNameChars = 16;
    std::string GetPlayerName() const;
    void SetPlayerName(const std::string& name);
    // `name` made a valid nickname (the rules above); `why` says what was changed.
    static std::string CleanName(const std::string& name, std::string* why = nullptr);

private:
    mutable bool _nameReported = false;
};

}  // namespace Quavel
