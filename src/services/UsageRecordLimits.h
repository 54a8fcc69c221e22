// The size limit of one usage record, shared by both ends: the game never keeps or
// posts a longer record (a long session lists its first games and ad impressions and
// counts the rest), and tankfoundry-collector refuses a longer body with 413.
#pragma once

#include <cstddef>

namespace Quavel::GameUtils {

inline constexpr size_t kMaxUsageRecordBytes = 64 * 1024;

}  // namespace Quavel::GameUtils
