// RankItem: one row of the battle ranking. The row node is the resting place
// (`placeHolder`); its background `bgImg` is the part that slides out and back in,
// carrying the place number, the name and the death icon.
#pragma once

#include "foundation/QVBehaviour.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>

namespace Quavel {

class RankItem : public QVBehaviour {
public:
    static constexpr platform::vec4 kDeadColor{0.5f, 0.5f, 0.5f, 1.f};

    Ref<platform::Node> placeHolder;  // the row's resting position
    Ref<platform::ui::Text> textName;
    Ref<platform::ui::Text> textRank;   // place number; hidden once the tank is destroyed
    Ref<platform::Node> iconDeath;      // shown once the tank is destroyed
    Ref<platform::ui::Image> bgImg;     // the background, the node that slides
    bool activeInGame = false;          // the row is in use in this battle
    platform::vec4 originalColor{1.f};  // bgImg's colour when the row was created

    // creation step: base step, then captures originalColor
    void Awake() override;
    // Marks the row destroyed: death icon on, place number off, grey, `name` shown.
    void GoDead(const std::string& name);
};

}  // namespace Quavel
