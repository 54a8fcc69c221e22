// One system of a screen effect, as the screen effects read it: checked at load (the
// fields that do not read left out), then read quietly by each clone and run.
#include "FuzzCommon.h"
#include "platform/json/Json.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIParticles.h"

#include <cstdlib>

TF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto json = platform::ParseJson(tffuzz::Text(data, size));
    if (!json) return 0;
    const platform::Json checked = platform::ui::UIParticles::Checked(*json, "fuzz");
    platform::Scene scene;
    auto* p = scene.CreateNode("Burst")->AddComponent<platform::ui::UIParticles>();
    std::vector<std::string> skipped;
    p->Read(checked, "fuzz", &skipped);
    // What the check let through reads whole.
    if (!skipped.empty()) std::abort();
    for (int i = 0; i < 3; ++i) scene.Frame(0.1f);
    return 0;
}
