// The house ads' creatives file (LocalAds/HouseAds.json), as the local ad network reads it.
#include "FuzzCommon.h"
#include "platform/sdk/LocalAdCreatives.h"

TF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::sdk::ParseLocalAdCreatives(tffuzz::Text(data, size), "LocalAds/HouseAds.json");
    return 0;
}
