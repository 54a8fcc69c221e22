// An effect file (Effects/<name>.json), end to end: read as the effects catalogue reads
// it (a 3D particle effect or a screen effect), and an accepted one cloned into a scene
// and stepped for a few frames.
#include "content/Effects.h"
#include "FuzzCommon.h"
#include "platform/json/Json.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

TF_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto json = platform::ParseJson(tffuzz::Text(data, size));
    if (!json) return 0;
    platform::Template t = content::EffectFromJson("Fuzz", *json);
    if (!t) return 0;
    platform::Scene scene;
    scene.Instantiate(t, platform::vec3(0.f), platform::quat(1, 0, 0, 0));
    for (int i = 0; i < 3; ++i) scene.Frame(0.1f);
    return 0;
}
