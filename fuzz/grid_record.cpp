// The grid's save record as the store hands it back: any text, read the way the grid
// reads it (through the data store). A record that reads must write back to a text
// that reads as the same record.
#include "FuzzCommon.h"
#include "foundation/DataManager.h"
#include "merge/MergeSave.h"
#include "platform/prefs/Prefs.h"

#include <cstdlib>

TF_FUZZ_INIT

namespace {

// The store here is the in-memory one: nothing reaches a file.
std::optional<Quavel::MergeGridSave> Read(const std::string& text) {
    static Quavel::DataManager* data = new Quavel::DataManager();
    platform::Prefs::Current().SetString("MergeGrid01", text);
    return data->FindObject<Quavel::MergeGridSave>("MergeGrid0");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto save = Read(tffuzz::Text(data, size));
    if (!save) return 0;
    auto again = Read(platform::OrderedJson(*save).dump());
    if (!again) std::abort();
    const auto& a = save->matrixSave;
    const auto& b = again->matrixSave;
    if (a.Count() != b.Count()) std::abort();
    for (int y = 0; y < a.Count(); ++y) {
        if (a[y].Count() != b[y].Count()) std::abort();
        for (int x = 0; x < a[y].Count(); ++x)
            if (!(a(y, x) == b(y, x))) std::abort();
    }
    return 0;
}
