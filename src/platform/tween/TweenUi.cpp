// The widget tweens: thin wrappers over the getter / setter tweens, with the widget
// itself as the target (so Tweens::Kill(image) stops them, and a destroyed widget
// ends them).
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"

namespace platform {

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
