#include "platform/scene/Object.h"

namespace platform {
namespace {
int g_nextId = -2;
}

Object::Object() : id_(g_nextId), life_(std::make_shared<ObjectLife>()) {
    g_nextId -= 2;
    life_->object = this;
}

Object::~Object() {
    life_->object = nullptr;
}

}  // namespace platform
