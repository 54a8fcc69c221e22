// PartChoose: an enemy tank's choice of model for one part: the part node whose
// children are the models, and the index of the model to show (overwritten when the
// enemy sets itself up).
#pragma once

#include "forge/PartType.h"
#include "platform/scene/Node.h"

namespace Quavel {

struct PartChoose {
    PartType partType = PartType::card;
    platform::Ref<platform::Node> parentPart;
};

}  // namespace Quavel
