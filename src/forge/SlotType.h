// SlotType: which part of the tank a forge slot equips. The values are stored (a
// slot's index in the forge doubles as its save index, not this value), so keep them.
#pragma once

#include <cstdint>
#include <string_view>

namespace Quavel {

enum class SlotType : int32_t { canon = 0, head = 1, body = 2, wheels = 3 };

inline std::string_view SlotTypeName(SlotType t) {
    switch (t) {
        case SlotType::canon:
            return "canon";
        case SlotType::head:
            return "head";
        case SlotType::body:
            return "body";
        case SlotType::wheels:
            return "wheels";
    }
    return "?";
}

}  // namespace Quavel
