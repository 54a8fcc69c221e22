// The part stats table (Stats/PartStats.json).
#include "FuzzCommon.h"
#include "forge/SO_Stats.h"

// Gives the stats reader whatever JSON value parses, of any shape; other input is passed over.
TF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto j = platform::ParseJson(tffuzz::Text(data, size));
    if (j) Quavel::SO_Stats::ParseTable(*j, "fuzz/PartStats.json");
    return 0;
}
