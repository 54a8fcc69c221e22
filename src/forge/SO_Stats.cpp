/*
 * Turns the JSON stats table into shared, read-only rows and looks them up by name. Two paths read
 * the same table: Find and All use one cached parse, which drops a bad row and carries on, while
 * Damage reads the JSON itself, stops at the first fault and also checks ranges. Damage neither
 * fills nor consults the cached rows.
 */
#include "forge/SO_Stats.h"

#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/resources/Resources.h"

namespace Quavel {

using namespace platform;

namespace {

using Table = std::vector<std::shared_ptr<const SO_Stats>>;

// A failed load gives an empty table, not null, because All dereferences the result unchecked.
std::shared_ptr<Table> LoadTable() {
    const std::string file = std::string("assets/") + SO_Stats::kTablePath + ".json";
    auto json = Resources::LoadJson(SO_Stats::kTablePath);
    if (!json) {
        Log::Error("Forge", "{}: missing or unreadable; parts carry no stats", file);
        return std::make_shared<Table>();
    }
    return std::make_shared<Table>(SO_Stats::ParseTable(*json, file));
}

}  // namespace

// A row is kept only when its whole && chain succeeds, so no half-read row gets into the table.
// Ranges are not checked here; Damage does that.
std::vector<std::shared_ptr<const SO_Stats>> SO_Stats::ParseTable(const Json& json,
                                                                  const std::string& file) {
    Table rowsOut;
    auto* table = &rowsOut;
    JsonReader root(json, file);
    JsonReader rows = root.Child("stats");
    if (!rows.json().is_array()) {
        root.Fail("stats", "expected an array of rows");
        return rowsOut;
    }
    for (size_t i = 0; i < rows.Size(); ++i) {
        JsonReader r = rows.Element(i);
        SO_Stats s;
        bool ok = r.Required("name", s.name) && r.Optional("rotationSpeed", s.rotationSpeed) &&
                  r.Optional("tankSpeed", s.tankSpeed) &&
                  r.Optional("reloadCanonTimer", s.reloadCanonTimer) && r.Optional("hp", s.hp) &&
                  r.Optional("bulletDamage", s.bulletDamage) &&
                  r.Optional("speedBullet", s.speedBullet) && r.Optional("tier", s.tier);
        if (ok) table->push_back(std::make_shared<const SO_Stats>(std::move(s)));
    }
    return rowsOut;
}

std::string SO_Stats::Damage() {
    const std::string file = std::string("assets/") + kTablePath + ".json";
    auto json = Resources::LoadJson(kTablePath);
    if (!json) return file + ": missing or not valid JSON";
    // Each stat is a plain number per model: 0 to 1e6 (a tank sums a few rows); tier
    // -1 (the starter models) to 99.
    JsonReader root(*json, file, "", JsonReader::Report::Quiet);
    if (!root.IsObjectHere() || !root.IsArray("stats", true)) return root.error();
    JsonReader rows = root.Child("stats");
    if (rows.Size() == 0) return file + ": field 'stats': no rows";
    float hp = 0;
    for (size_t i = 0; i < rows.Size(); ++i) {
        JsonReader r = rows.Element(i);
        SO_Stats s;
        constexpr float kMax = 1e6f;
        if (!r.IsObjectHere() || !r.Required("name", s.name) ||
            !r.Optional("rotationSpeed", s.rotationSpeed, 0.f, kMax) ||
            !r.Optional("tankSpeed", s.tankSpeed, 0.f, kMax) ||
            !r.Optional("reloadCanonTimer", s.reloadCanonTimer, 0.f, kMax) ||
            !r.Optional("hp", s.hp, 0.f, kMax) ||
            !r.Optional("bulletDamage", s.bulletDamage, 0.f, kMax) ||
            !r.Optional("speedBullet", s.speedBullet, 0.f, kMax) ||
            !r.Optional("tier", s.tier, -1, 99))
            return root.error();
        if (s.name.empty()) return file + ": field 'stats[" + std::to_string(i) + "].name': empty";
        // Summed for the check after the loop, where one row with hp is enough: rows of 0, 0 and 5
        // pass, rows of 0 and 0 do not.
        hp += s.hp;
    }
    // Negated rather than written as hp <= 0, so that a NaN sum is refused too.
    if (!(hp > 0)) return file + ": no row gives any hp (every tank would have 0 HP)";
    return "";
}

// The static is filled on the first call only: a load that failed stays an empty table and is not
// tried again.
const std::vector<std::shared_ptr<const SO_Stats>>& SO_Stats::All() {
    // Kept for the whole run: the holders of every tank point into it.
    static std::shared_ptr<const Table> table = AssetCache::Get().Load<Table>(
        std::string("SO_Stats:") + kTablePath, [] { return LoadTable(); });
    return *table;
}

// Walks the rows in file order, so of two rows with one name the first wins. The match is exact,
// case included.
std::shared_ptr<const SO_Stats> SO_Stats::Find(std::string_view name) {
    for (auto& s : All()) {
        if (s->name == name) return s;
    }
    Log::Error("Forge", "no stats named '{}' in assets/{}.json", name, kTablePath);
    return nullptr;
}

}  // namespace Quavel
