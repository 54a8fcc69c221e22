// Layers and tags: the names that tell physics objects apart.
//
// A node's `layer` is a number 0..31; LayerMask turns names into numbers and masks
// (bit n set = layer n included). The built-in names are "Default" 0,
// "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4 and "UI" 5; the others are free,
// and the game names its own with SetLayerName. Tags are plain strings on the node;
// the engine's own are listed in Tags (the game keeps its tags itself).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

class LayerMask {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;
    static constexpr int kUI = 5;
    // Every layer but "Ignore Raycast": what a ray cast without a mask tests.
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycast);
    static constexpr int kAllLayers = ~0;

    int value = 0;

    LayerMask() = default;
    constexpr LayerMask(int v) : value(v) {}
    operator int() const { return value; }

    // Layer number of a name, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // Name of a layer number, or "" when it has none (or lies outside 0..31).
    static std::string LayerToName(int layer);
    // Mask with the bit of every named layer set; unknown names are logged and left out.
    static int GetMask(std::initializer_list<std::string_view> names);
    // Names (or renames) a layer; an empty name clears it. Out-of-range numbers are
    // logged and ignored.
    static void SetLayerName(int layer, std::string name);
    // True when bit `layer` of `mask` is set (false for layers outside 0..31).
    static bool Contains(int mask, int layer) {
        return layer >= 0 && layer < kLayerCount && ((unsigned(mask) >> layer) & 1u) != 0;
    }
};

// The engine's own tags (Node::CompareTag): a node's tag before one is given, and the
// camera Camera::main() answers.
namespace Tags {
inline constexpr std::string_view Untagged = "Untagged";
inline constexpr std::string_view MainCamera = "MainCamera";
}  // namespace Tags

}  // namespace platform
