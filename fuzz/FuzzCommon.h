// Shared set-up of the fuzz harnesses: quiet logs (a loader logs every bad input) and
// the built-in resource folder (the catalogue looks its model files up there).
#pragma once

#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/resources/Resources.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tffuzz {

inline void Quiet() {
    platform::Log::SetQuiet(true);
#ifdef TF_SOURCE_ASSETS
    platform::Resources::SetRoot(TF_SOURCE_ASSETS);
#endif
}

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace tffuzz

#define TF_FUZZ_INIT                                     \
    extern "C" int LLVMFuzzerInitialize(int*, char***) { \
        tffuzz::Quiet();                                 \
        return 0;                                        \
    }
