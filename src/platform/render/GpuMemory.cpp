#include "platform/render/GpuMemory.h"

#include "platform/render/GlTexture.h"

#include <map>
#include <tuple>

namespace platform::gpumem {

namespace {
using Key = std::tuple<void*, Kind, unsigned>;
struct Ledger {
    std::map<Key, size_t> sizes;
    size_t total = 0;
};
// The process's, as the GL context it counts is (see GlDevice.h): an engine context
// dropped leaves its freed names to be forgotten at the device's next frame.
Ledger& L() {
    static Ledger l;
    return l;
}
}  // namespace

void Set(Kind kind, unsigned name, size_t bytes) {
    if (!name) return;
    Ledger& l = L();
    size_t& s = l.sizes[Key{gl::CurrentContext(), kind, name}];
    l.total = l.total - s + bytes;
    s = bytes;
}

void Forget(Kind kind, unsigned name) {
    Ledger& l = L();
    auto it = l.sizes.find(Key{gl::CurrentContext(), kind, name});
    if (it == l.sizes.end()) return;
    l.total -= it->second;
    l.sizes.erase(it);
}

void ForgetContext() {
    Ledger& l = L();
    void* ctx = gl::CurrentContext();
    for (auto it = l.sizes.begin(); it != l.sizes.end();) {
        if (std::get<0>(it->first) == ctx) {
            l.total -= it->second;
            it = l.sizes.erase(it);
        } else {
            ++it;
        }
    }
}

size_t Total() {
    return L().total;
}

size_t Total(Kind kind) {
    size_t n = 0;
    for (const auto& [key, bytes] : L().sizes)
        if (std::get<1>(key) == kind) n += bytes;
    return n;
}

}  // namespace platform::gpumem
