// The merge catalogue (MergeDatas.json): families, tiers, merge conditions.
#include "FuzzCommon.h"
#include "merge/SO_MergeDatas.h"

TF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto j = platform::ParseJson(tffuzz::Text(data, size));
    if (!j) return 0;
    std::string error;
    auto catalogue = Quavel::SO_MergeDatas::FromJson(*j, "fuzz/MergeDatas.json", &error);
    // The merge rule over what was read: every family against every other, a few tiers.
    for (auto& f : catalogue->listMergeFamillies)
        for (auto& g : catalogue->listMergeFamillies)
            for (int t = -1; t < 3; ++t) f->CanMergeWith(t, g->mergeFamilyType, t, false);
    return 0;
}
