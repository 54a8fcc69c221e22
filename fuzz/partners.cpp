// The consent panel's partner list (Privacy/Partners.json), as the consent service reads it.
#include "FuzzCommon.h"
#include "platform/json/Json.h"
#include "services/GdprManager.h"

TF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto json = platform::ParseJson(tffuzz::Text(data, size));
    if (!json) return 0;
    Quavel::GameUtils::GdprManager::ParsePrivacies(*json, "Privacy/Partners.json");
    return 0;
}
