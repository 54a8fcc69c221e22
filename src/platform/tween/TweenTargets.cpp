// The material and widget tweens: thin wrappers over the getter / setter tweens,
// with the material or widget itself as the target (so Tweens::Kill(material) stops
// them, and a destroyed one ends them).
#include "platform/render/Material.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"

namespace platform {

Tween Tween::MaterialColor(Material* material, vec4 to, float duration) {
    return Color(
        material, [material] { return material->color; },
        [material](vec4 c) { material->color = c; }, to, duration);
}

Tween Tween::ImageColor(ui::Graphic* graphic, vec4 to, float duration) {
    return Color(
        graphic, [graphic] { return graphic->color; }, [graphic](vec4 c) { graphic->color = c; },
        to, duration);
}

Tween Tween::ImageFill(ui::Image* image, float to, float duration) {
    return To(
        image, [image] { return image->fillAmount; },
        [image](float v) { image->fillAmount = Clamp01(v); }, to, duration);
}

}  // namespace platform
