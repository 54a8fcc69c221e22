// SO_Stats: the stats of one tank part model, authored data read-only at run time.
//
// All the part models' stats live in one table, assets/Stats/PartStats.json, one row
// per counting model, so that balancing reads them side by side. A row is addressed
// by its name ("Canon3": the tier-3 canon, "CanonStarter": the canon shown while the
// forge slot is empty). Rows are loaded once and shared.
#pragma once

#include "platform/json/JsonFwd.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quavel {

struct SO_Stats {
    std::string name;
    float rotationSpeed = 0;     // turret turning strength, degrees per physics step
    float tankSpeed = 0;         // driving speed factor
    float reloadCanonTimer = 0;  // reload time, seconds
    float hp = 0;                // hit points
    float bulletDamage = 0;      // damage per shot
    float speedBullet = 0;       // shot speed (nothing reads it yet)
    int tier = 0;                // tier of the model: the key for swapping an asset

    // The row of that name in the stats table, or null (logged) when it has none.
    static std::shared_ptr<const SO_Stats> Find(std::string_view name);
    // Every row of the stats table in file order (empty, logged, when it is unreadable).
    static const std::vector<std::shared_ptr<const SO_Stats>>& All();

    static constexpr const char* kTablePath = "Stats/PartStats";
    // "" when the stats table reads whole; else its first fault, naming the file and
    // the field. Without the table every tank has 0 HP and every battle is lost, so
    // the game does not start (as with a damaged merge catalogue).
    static std::string Damage();
    // The rows of a stats table's JSON (rows that do not read are logged and left out);
    // `file` names it in messages.
    static std::vector<std::shared_ptr<const SO_Stats>> ParseTable(const platform::Json& json,
                                                                   const std::string& file);
};

}  // namespace Quavel
