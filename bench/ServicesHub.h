// For the service benchmarks: the hub built as the game builds it, on a fresh data
// folder that is removed afterwards, one frame run so every manager has started.
#pragma once

#include "content/Services.h"
#include "foundation/QVBehaviour.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"
#include "services/QVServices.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tfbench {

struct ServicesHub {
    std::string dir;
    platform::Engine engine;  // its own context: the registry starts empty
    platform::Scene scene;
    Quavel::GameUtils::QVManager* hub = nullptr;

    ServicesHub() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tf-bench-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        platform::Application::SetDataDir(dir);
        (void)platform::Prefs::Open(dir);
        hub = content::BuildServices(scene)->GetComponent<Quavel::GameUtils::QVManager>();
        scene.Frame(1.f / 60.f);
    }
    ~ServicesHub() {
        scene.Quit();
        platform::Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    ServicesHub(const ServicesHub&) = delete;
    ServicesHub& operator=(const ServicesHub&) = delete;
};

}  // namespace tfbench
