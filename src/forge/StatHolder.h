// StatHolder: marks a part model that counts for the tank's strength and points at
// its stats. A model without one adds nothing to the tank.
#pragma once

#include "forge/SO_Stats.h"
#include "foundation/QVBehaviour.h"

#include <memory>

namespace Quavel {

class StatHolder : public QVBehaviour {
public:
    std::shared_ptr<const SO_Stats> stat;
};

}  // namespace Quavel
