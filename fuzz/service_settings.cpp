// The service settings file (<data dir>/services.json), read end to end: written to a
// data folder of its own, then looked up the way the services do (size check, parse,
// each setting through the reader). Logs are quiet: a bad file is expected here.
#include "FuzzCommon.h"
#include "platform/core/Application.h"
#include "platform/sdk/ServiceSettings.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
std::string& DataDir() {
    static std::string dir;
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tffuzz::Quiet();
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "tf_fuzz_settings_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    DataDir() = tmpl;
    platform::Application::SetDataDir(tmpl);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::sdk::ServiceSettings;
    std::ofstream(DataDir() + "/" + ServiceSettings::kFileName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    ServiceSettings::Reload();
    for (const char* name : {"MmpPrimaryAppToken", "URL_PROD", "AndroidBanner", "LocalAdsFillRate"})
        (void)ServiceSettings::Get(name);
    return 0;
}
