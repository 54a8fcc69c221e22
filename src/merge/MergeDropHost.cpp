#include "merge/MergeDropHost.h"

namespace Quavel {

namespace {
platform::Ref<MergeDropHost> s_current;
}

MergeDropHost* MergeDropHost::Current() {
    return s_current.get();
}

void MergeDropHost::Awake() {
    QVBehaviour::Awake();
    s_current = this;
}

}  // namespace Quavel
