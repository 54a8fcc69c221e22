// What the page's browser tests read of the running game (tests/web): where a named
// node is on the canvas, what its widget reports, and a saved value. The browser's
// counterpart of the desktop's --script positions (platform/script): read-only, and
// called from the page's JavaScript between frames.
#include "platform/browser/Probe.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "platform/web/WebClient.h"

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

namespace platform::browser {

namespace {
// The probed input system and the last answer handed to the page's script (it reads
// it before the next call), in the current engine context.
struct ProbeState {
    InputSystem* input = nullptr;
    std::string answer;
};
InputSystem*& ProbedInput() {
    return Engine::Current().Get<ProbeState>().input;
}
std::string& Answer() {
    return Engine::Current().Get<ProbeState>().answer;
}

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
    ProbedInput() = input;
}

}  // namespace platform::browser

using namespace platform;

// {"found":..., "active":..., "x","y": canvas fractions from the top left, "stick":
// [x, y] for a joystick, "pressed" for a button}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tf_probe_node(const char* name) {
    nlohmann::json j{{"found", false}};
    if (browser::ProbedInput()) {
        Scene& scene = browser::ProbedInput()->scene();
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
            if (auto* f = n->GetComponent<ui::InputField>()) {
                j["text"] = f->text();
                j["editing"] = f->isFocused();
            }
        }
    }
    browser::Answer() = j.dump();
    return browser::Answer().c_str();
}

// A saved value as text ("" when there is none).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tf_probe_pref(const char* key) {
    browser::Answer().clear();
    Prefs& p = Prefs::Current();
    switch (p.KindOf(key)) {
        case Prefs::Kind::Int:
            browser::Answer() = std::to_string(p.GetInt(key, 0));
            break;
        case Prefs::Kind::Float:
            browser::Answer() = std::to_string(p.GetFloat(key, 0));
            break;
        case Prefs::Kind::String:
            browser::Answer() = p.GetString(key, "");
            break;
        default:
            break;
    }
    return browser::Answer().c_str();
}

// A web request as the services start one (WebClient, the page's fetch):
// {"method": "GET"|"POST", "url", "body", "headers": {name: value}}. Answers {"id"}, or
// {"id": 0, "error"} when the address is refused.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tf_probe_request(const char* request) {
    const nlohmann::json q = nlohmann::json::parse(request, nullptr, false);
    WebRequestDef def;
    if (q.is_object()) {
        def.method = q.value("method", "GET") == "POST" ? WebMethod::Post : WebMethod::Get;
        def.url = q.value("url", "");
        def.body = q.value("body", "");
        if (auto h = q.find("headers"); h != q.end() && h->is_object())
            for (auto& [k, v] : h->items()) def.headers.emplace_back(k, v.get<std::string>());
    }
    std::string error;
    const WebClient::RequestId id = WebClient::Get().Start(def, &error);
    nlohmann::json j{{"id", id}};
    if (id == 0) j["error"] = error;
    browser::Answer() = j.dump();
    return browser::Answer().c_str();
}

// The request's end: {"finished": false} while it runs, then what WebClient answers.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tf_probe_response(const char* id) {
    const WebClient::RequestId n = std::strtoull(id, nullptr, 10);
    WebClient& web = WebClient::Get();
    web.Poll();
    nlohmann::json j{{"finished", web.IsFinished(n)}};
    if (std::optional<WebResponse> r = web.Take(n)) {
        j["ok"] = r->ok;
        j["status"] = r->status;
        j["body"] = r->body;
        j["error"] = r->error;
    }
    browser::Answer() = j.dump();
    return browser::Answer().c_str();
}

// The texts on the screen (active text widgets) and how many of their characters no
// font of the page has (drawn as nothing): {"texts": [...], "missing": n}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tf_probe_texts(const char*) {
    nlohmann::json j{{"texts", nlohmann::json::array()}, {"missing", 0}};
    if (browser::ProbedInput()) {
        int missing = 0;
        browser::ProbedInput()->scene().ForEachNode([&](Node& n) {
            if (!n.activeInHierarchy()) return;
            auto* t = n.GetComponent<ui::Text>();
            if (!t || t->text.empty()) return;
            j["texts"].push_back(t->text);
            missing += t->layout().missingGlyphs;
        });
        j["missing"] = missing;
    }
    browser::Answer() = j.dump();
    return browser::Answer().c_str();
}
