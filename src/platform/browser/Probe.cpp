// What the page's browser tests read of the running game (tests/web): where a named
// node is on the canvas, what its widget reports, and a saved value. The browser's
// counterpart of the desktop's --script positions (platform/script): read-only, and
// called from the page's JavaScript between frames.
#include "platform/browser/Probe.h"

#include "platform/core/Application.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UI.h"

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include <string>

namespace platform::browser {

namespace {
InputSystem* g_input = nullptr;
std::string g_answer;

Node* FindNode(Scene& scene, const std::string& name) {
    Node* n = scene.Find(name);
    const size_t slash = name.find('/');
    if (!n && slash != std::string::npos) {
        const std::string first = name.substr(0, slash), rest = name.substr(slash + 1);
        scene.ForEachNode([&](Node& cand) {
            if (!n && cand.name == first) n = cand.Find(rest);
        });
    }
    return n;
}
}  // namespace

void SetProbedInput(InputSystem* input) {
    g_input = input;
}

}  // namespace platform::browser

using namespace platform;

// {"found":..., "active":..., "x","y": canvas fractions from the top left, "stick":
// [x, y] for a joystick, "pressed" for a button}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tf_probe_node(const char* name) {
    nlohmann::json j{{"found", false}};
    if (browser::g_input) {
        Scene& scene = browser::g_input->scene();
        if (Node* n = browser::FindNode(scene, name)) {
            j["found"] = true;
            j["active"] = n->activeInHierarchy();
            auto& ui = scene.GetOrAddSystem<ui::UISystem>();
            if (std::optional<vec2> s = ui.ScreenPointOf(*n)) {
                j["x"] = s->x / float(Application::screenWidth());
                j["y"] = 1.f - s->y / float(Application::screenHeight());
            }
            if (auto* stick = n->GetComponent<ui::Joystick>()) {
                const vec2 d = stick->Direction();
                j["stick"] = {d.x, d.y};
                j["touched"] = stick->isTouched();
            }
            if (auto* b = n->GetComponent<ui::Button>()) {
                j["pressed"] = b->isPressed();
                j["interactable"] = b->interactable;
            }
        }
    }
    browser::g_answer = j.dump();
    return browser::g_answer.c_str();
}

// A saved value as text ("" when there is none).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tf_probe_pref(const char* key) {
    browser::g_answer.clear();
    Prefs& p = Prefs::Current();
    switch (p.KindOf(key)) {
        case Prefs::Kind::Int:
            browser::g_answer = std::to_string(p.GetInt(key, 0));
            break;
        case Prefs::Kind::Float:
            browser::g_answer = std::to_string(p.GetFloat(key, 0));
            break;
        case Prefs::Kind::String:
            browser::g_answer = p.GetString(key, "");
            break;
        default:
            break;
    }
    return browser::g_answer.c_str();
}
