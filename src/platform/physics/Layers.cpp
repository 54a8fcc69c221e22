/*
 * Keeps 32 layer names for the current engine context and converts between names, numbers and bit
 * masks. Both directions read the one array that Names() fetches from the engine, so a name given
 * with SetLayerName is found by the next NameToLayer or GetMask.
 */
#include "platform/physics/Layers.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <array>

namespace platform {
namespace {

// The layer names of the current engine context: the built-in ones, then the game's.
struct LayerNames {
    std::array<std::string, LayerMask::kLayerCount> names = [] {
        std::array<std::string, LayerMask::kLayerCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
};
std::array<std::string, LayerMask::kLayerCount>& Names() {
    return Engine::Current().Get<LayerNames>().names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Free layers hold an empty string, so without this test an empty name would match the first
    // of them, at the start layer 3.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < kLayerCount; ++i) {
        if (names[size_t(i)] == name) return i;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return Names()[size_t(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    for (std::string_view n : names) {
        int layer = NameToLayer(n);
        if (layer < 0) {
            Log::Warn("Physics", "no layer is named '{}'", n);
            continue;
        }
        // The shift is unsigned because layer 31 would overflow an int. "Water" and "UI" give 1 <<
        // 4 | 1 << 5 = 48.
        mask |= 1u << layer;
    }
    return int(mask);
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::Warn("Physics", "layer {} is outside 0..31; name '{}' ignored", layer, name);
        return;
    }
    Names()[size_t(layer)] = std::move(name);
}

}  // namespace platform
