// PartType: the model index of a tank part node, named after the model's material.
// Index k of an enemy's part node is tier k; values above `obsidian` are plain
// indices without a name (the three richer tiers, 7 to 9).
#pragma once

#include <cstdint>

namespace Quavel {

enum class PartType : int32_t {
    card = 0,
    wood = 1,
    stone = 2,
    iron = 3,
    gold = 4,
    diamond = 5,
    obsidian = 6,
};

}  // namespace Quavel
