// A language table (I18n/<code>.json, I18nBase/<code>.json).
#include "FuzzCommon.h"
#include "services/I18nManager.h"

// Hands the raw text straight to the table parser, which fills a fresh map for every input.
TF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, std::string> table;
    Quavel::GameUtils::I18nResourcesManager::ParseTable(tffuzz::Text(data, size), "fuzz/EN", table);
    return 0;
}
