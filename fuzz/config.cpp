// The service configuration record (QVConfigData.json).
#include "FuzzCommon.h"
#include "services/QVConfig.h"

// Turns the fuzzer's bytes into JSON and, only when they parse, into a config that is dropped.
TF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto j = platform::ParseJson(tffuzz::Text(data, size));
    if (j) Quavel::GameUtils::QVConfig::FromJson(*j, "fuzz/QVConfigData.json");
    return 0;
}
