// The small value types of the merge grid: item families, merge conditions, the
// answer of the merge rule and the partner record of a family. All enumerations are
// 32-bit signed integers, stored as their numbers in data files and saves.
#pragma once

#include <cstdint>
#include <string>

namespace Quavel {

// The kind of an item. Every tank part is a CubeTest; None marks "no item".
enum class MergeFamily : int32_t { None = 0, CubeTest = 1 };

// Bit flags: bit 0 (IgnoreTier) skips the equal-tier test.
enum class MergeConditions : int32_t { Default = 0, IgnoreTier = 1 };

enum class ResultCanMergeWith : int32_t { No = 0, Yes = 1, No_ButYourTargetCan = 2 };

inline bool HasIgnoreTier(MergeConditions c) {
    return (int32_t(c) & int32_t(MergeConditions::IgnoreTier)) != 0;
}

// "None", "CubeTest", or the number for a value the game does not name.
std::string ToString(MergeFamily family);
std::string ToString(ResultCanMergeWith result);

// Another family that a family may merge with, and the conditions of such a merge.
struct FamilyMergeCondition {
    MergeFamily family = MergeFamily::None;
    MergeConditions conditions = MergeConditions::Default;
};

}  // namespace Quavel
