// A model file (Models/*.json): parts, shapes, segments, radii, colours.
#include "platform/render/Model.h"
#include "FuzzCommon.h"

TF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto j = platform::ParseJson(tffuzz::Text(data, size));
    if (j) platform::ParseModel(*j, "fuzz/Model.json");
    return 0;
}
