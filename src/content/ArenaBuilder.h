// Arenas as data: Maps/Map<n>.json describes one arena, and this builder turns it
// into the map template's subtree (a Map component on the root). Format:
//
//   { "name": "Map0", "title": "Meadow", "difficulty": 0,     // difficulty 0..7
//     "size": [56, 56],                          // floor, metres along x and z
//     "ground": [r, g, b],  "wall": [r, g, b],   // floor and border wall colours
//     "sky": [[r, g, b], [r, g, b]],             // optional: sky top, bottom
//     "sun": { "color": [r, g, b], "intensity": 0.85 },   // optional: the sunlight
//     "props": [ { "shape": "box", "position": [x, y, z], "rotation": [ex, ey, ez],
//                  "scale": [sx, sy, sz], "color": [r, g, b],
//                  "solid": true,            // optional (true): an obstacle
//                  "ground": false } ],      // optional: part of the floor (hills)
//     "trees": [ { "kind": "pine", "position": [x, z], "scale": 1 } ],
//     "spawnPoints": [ { "position": [x, z], "heading": degrees } ],   // at least one
//     "enemies": [ { "position": [x, z], "heading": degrees,           // may be empty
//                    "wayPoints": [[x, z], ...] } ] }                  // the route
//
// Shapes are those of Mesh.h; tree kinds: pine, snowpine, round, autumn, palm,
// cactus, dead, birch. A heading of 0 faces +z; positions are on the floor (y 0).
// A map missing "spawnPoints" (or with none), missing "enemies", with a field of the
// wrong kind anywhere, or with a number past its limit (the floor 10 to 400 m a side,
// places on the floor, difficulty 0 to 7: see ArenaBuilder.cpp) is refused when it is
// loaded, with one log line naming the file and the field; the catalogue then plays
// Map0 instead.
#pragma once

#include "platform/core/Math.h"
#include "platform/json/JsonFwd.h"
#include "platform/scene/Scene.h"

#include <functional>
#include <string>
#include <vector>

namespace content {

// Where an arena stands relative to its map's root (metres): far from the home board.
inline constexpr platform::vec3 kArenaOffset{0.f, 0.f, 600.f};

// One enemy of a map as the data places it.
struct EnemySpawn {
    int index = 0;                          // in the map's list
    platform::vec3 position{0.f};           // in the arena's frame, as are the way points
    float heading = 0;                      // degrees about y
    int difficulty = 0;                     // the map's difficulty
    std::vector<platform::vec3> wayPoints;  // the route; the first is the root
};

// Builds an enemy tank on `enemy` (already placed, named "Enemy <i>" and tagged
// "Enemy"); `wayPoints` is its route's root node, a child of `enemy` placed at the
// first way point, with the others as its children. The enemy content installs it.
using EnemyFactory =
    std::function<void(platform::Node& enemy, platform::Node& wayPoints, const EnemySpawn&)>;
void SetEnemyFactory(EnemyFactory factory);

// "" when `map` can be built, else "field: what is wrong" (the first fault).
std::string ValidateArena(const platform::Json& map);
// Builds the arena under `root` (which receives the Map component).
void BuildArena(platform::Node& root, const platform::Json& map);
// Installs ValidateArena and BuildArena as the map asset's validator and builder.
void InstallArenaBuilder();

}  // namespace content
