// An arena map file (Maps/Map<n>.json).
#include "FuzzCommon.h"
#include "foundation/AssetTypes.h"

// Runs each input through the map loader as raw text, under one fixed path.
TF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Quavel::AssetLoader<Quavel::MapAsset>::Parse("Maps/Map0", tffuzz::Text(data, size));
    return 0;
}
