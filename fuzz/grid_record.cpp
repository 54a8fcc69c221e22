// The grid's save record as the store hands it back: any text. A record that reads
// must write back to a text that reads as the same record.
#include "FuzzCommon.h"
#include "merge/MergeSave.h"

#include <cstdlib>

TF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto save = Quavel::ParseGridSave(tffuzz::Text(data, size), nullptr);
    if (!save) return 0;
    Quavel::MergeGridSave record;
    record.matrixSave = *save;
    platform::OrderedJson j = record;
    auto again = Quavel::ParseGridSave(j.dump(), nullptr);
    if (!again || again->Count() != save->Count()) std::abort();
    for (int y = 0; y < save->Count(); ++y) {
        if ((*again)[y].Count() != (*save)[y].Count()) std::abort();
        for (int x = 0; x < (*save)[y].Count(); ++x)
            if (!((*again)(y, x) == (*save)(y, x))) std::abort();
    }
    return 0;
}
