#include "platform/ui/UI.h"

#include "platform/core/Application.h"
#include "platform/core/Keyboard.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UIRenderer.h"
#include "platform/ui/Widgets.h"

#include <algorithm>

namespace platform::ui {

namespace {
std::optional<glm::mat4> MainCameraViewProjection() {
    Camera* c = Camera::main();
    if (!c) return std::nullopt;
    return c->viewProjectionMatrix();
}
// One camera source for the whole process, shared by every UISystem.
std::function<std::optional<glm::mat4>()>& CameraFn() {
    static std::function<std::optional<glm::mat4>()> fn = MainCameraViewProjection;
    return fn;
}

// Visits the active subtree in draw order with the canvas-group alpha and ray-cast
// switch in force at each node.
template <class F>
void Walk(Node& n, float alpha, bool raycasts, F&& f) {
    // An inactive node ends its whole branch. Group alphas multiply on the way down, so 0.5 inside
    // 0.5 gives 0.25, and once a group switches ray-casts off no group below can switch them on
    // again.
    if (!n.activeInHierarchy()) return;
    if (auto* g = n.GetComponent<CanvasGroup>()) {
        alpha *= g->alpha;
        raycasts = raycasts && g->blocksRaycasts;
    }
    // Parent before children: children are drawn over it and get a greater depth in RaycastAll.
    f(n, alpha, raycasts);
    for (auto& ch : n.children()) Walk(*ch, alpha, raycasts, f);
}

}  // namespace

struct UISystem::Impl {
    std::vector<Ref<Canvas>> canvases;
    struct Capture {
        int pointerId;
        Ref<Component> handler;
        vec2 pressPosition;
    };
    std::vector<Capture> captures;
    // The frame's pointer presses, drags and releases to the handlers under them (a
    // press captures its pointer until it is released); a press elsewhere ends the
    // editing of `fields`.
    void DispatchPointers(UISystem& ui, const InputSystem& in,
                          const std::vector<Ref<Component>>& fields);
    UIRenderer renderer;
    // The draw list of the frame built last: built when that frame is drawn (a headless
    // frame that nobody looks at needs none), from the state the frame was built in,
    // and kept until the next frame is built.
    DrawList prepared;
    bool preparedStale = true;
    RenderSystem* render = nullptr;  // drawn as its overlay once it exists
    int overlay = 0;

    // The on-screen keyboard's panel, for keyboards that no text field shows (a
    // field shows its own text): the text being typed and a Done button.
    Ref<Node> keyboardCanvas;
    Ref<Text> keyboardText;
    void ShowKeyboardPanel(Scene& scene, const std::shared_ptr<TouchScreenKeyboard>& kb) {
        // The panel is built for the first keyboard that needs it, then hidden and shown again
        // rather than rebuilt.
        if (!kb && !keyboardCanvas) return;
        if (kb && !keyboardCanvas) {
            const Theme& th = Theme::Default();
            Node* root = CreateCanvas(scene, "OnScreenKeyboard", 1000);
            RectDef bar;
            bar.anchorMin = {0, 0};
            bar.anchorMax = {1, 0};
            bar.pivot = {0.5f, 0};
            bar.size = {-40, 300};
            bar.position = {0, 20};
            Image* panel = CreatePanel(root, "KeyboardPanel", bar, th.panel);
            RectDef textBox = RectDef::Stretch(30);
            textBox.size = {-380, -60};
            textBox.anchorMin = {0, 0};
            textBox.pivot = {0, 0.5f};
            textBox.position = {30, 0};
            Image* field = CreateImage(&panel->node(), "KeyboardField", textBox,
                                       Sprite::RoundedRect(32), th.field);
            field->type = ImageType::Sliced;
            Text* t = CreateText(&field->node(), "KeyboardText", RectDef::Stretch(24), "", 64,
                                 th.darkText, TextAnchor::MiddleLeft);
            t->wrap = false;
            t->bestFit = true;
            Button* done = CreateButton(&panel->node(), "KeyboardDone",
                                        RectDef::At({1, 0.5f}, {300, 180}, {-30, 0}), "Done");
            // The keyboard is looked up at the click, not captured, because the panel outlives the
            // keyboard it was built for.
            done->onClick.Subscribe([] {
                if (auto k = TouchScreenKeyboard::Current()) k->Submit();
            });
            keyboardCanvas = root;
            keyboardText = t;
        }
        Node* root = keyboardCanvas.get();
        if (root->activeSelf() != bool(kb)) root->SetActive(bool(kb));
        if (kb && keyboardText) {
            const std::string& ph = kb->options().placeholder;
            // "abc" shows as "abc|". With nothing typed the placeholder stands in, or a bare "|"
            // if there is none.
            keyboardText->text = kb->text().empty() && !ph.empty() ? ph : kb->text() + "|";
            keyboardText->color = kb->text().empty() && !ph.empty() ? Theme::Default().placeholder
                                                                    : Theme::Default().darkText;
        }
    }

    // The canvases that no other canvas holds, in registration order. Which those are
    // changes only when a canvas comes or goes (enabling and disabling register and
    // unregister) or a node changes parent, so they are sought again only then: the
    // search climbs each canvas's ancestors, and a tank's label hangs deep below it.
    std::vector<Ref<Canvas>> roots;
    bool rootsDirty = true;
    uint64_t rootsHierarchy = 0;

    // Root canvases in draw order.
    std::vector<Canvas*> Roots(const Scene& scene) {
        if (rootsDirty || rootsHierarchy != scene.hierarchyVersion()) {
            rootsDirty = false;
            rootsHierarchy = scene.hierarchyVersion();
            // Dead references go first, since the loop below calls into each canvas unchecked.
            std::erase_if(canvases, [](const Ref<Canvas>& c) { return !c; });
            roots.clear();
            for (auto& c : canvases) {
                Node* p = c->node().parent();
                // The climb starts at the parent because the canvas's own node would find itself.
                // A nested canvas is reached by its root's walk; listed here as well, it would be
                // drawn twice.
                if (!p || !p->GetComponentInParent<Canvas>()) roots.push_back(c);
            }
        }
        std::vector<Canvas*> drawOrder;
        drawOrder.reserve(roots.size());
        for (auto& c : roots) {
            // Tested on each call, not stored with the roots: a reference may have gone empty
            // since the last search.
            if (c && c->isActiveAndEnabled()) drawOrder.push_back(c.get());
        }
        // Canvases with equal sortingOrder keep their registration order, thanks to the stable
        // sort.
        auto bySorting = [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; };
        // sortingOrder is a plain field, free to change at any time: put in order on each
        // call (seldom out of order, and stable_sort takes a buffer from the heap).
        if (!std::is_sorted(drawOrder.begin(), drawOrder.end(), bySorting))
            std::stable_sort(drawOrder.begin(), drawOrder.end(), bySorting);
        return drawOrder;
    }

    static DrawContext ContextFor(const Canvas& c, int w, int h) {
        DrawContext ctx;
        ctx.screen = vec2(float(w), float(h));
        if (c.renderMode == RenderMode::World) {
            ctx.world = true;
            auto& fn = CameraFn();
            // An empty answer is normal, for instance when there is no main camera; the context
            // then gets alpha 0, which callers test for.
            std::optional<glm::mat4> vp = fn ? fn() : std::nullopt;
            if (vp)
                ctx.viewProjection = *vp;
            else
                ctx.alpha = 0.f;  // no camera: not drawn, not hit
        }
        return ctx;
    }
};

UISystem::UISystem(Scene& scene) : impl_(std::make_unique<Impl>()), scene_(scene) {
    scene.GetOrAddSystem<InputSystem>();
    AttachToRenderer();
}

UISystem::~UISystem() {
    // The renderer may already be gone when the scene tears its systems down.
    if (impl_->render && scene_.GetSystem<RenderSystem>() == impl_->render)
        impl_->render->RemoveOverlay(impl_->overlay);
}

void UISystem::AttachToRenderer() {
    if (impl_->render) return;
    if (RenderSystem* r = scene_.GetSystem<RenderSystem>()) {
        impl_->render = r;
        // Its shader program is built now, with the renderer's own, not in a frame.
        if (r->backend() != RenderBackendKind::Null) impl_->renderer.Prepare();
        impl_->overlay = r->AddOverlay(
            [this](int w, int h) {
                if (impl_->preparedStale) {
                    BuildDrawList(impl_->prepared, w, h);
                    impl_->preparedStale = false;
                }
                impl_->renderer.Draw(impl_->prepared, w, h);
            },
            [this](int, int) {
                impl_->renderer.ReleasePending();
                impl_->preparedStale = true;
            });
    }
}

UISystem* UISystem::Current() {
    Scene* s = Scene::Current();
    return s ? s->GetSystem<UISystem>() : nullptr;
}

void UISystem::SetCameraViewProjection(std::function<std::optional<glm::mat4>()> fn) {
    // Passing an empty function goes back to the main camera.
    CameraFn() = fn ? std::move(fn) : MainCameraViewProjection;
}

void UISystem::Register(Canvas* c) {
    // A canvas listed twice would become two roots and be laid out, drawn and hit twice.
    for (auto& r : impl_->canvases) {
        if (r.get() == c) return;
    }
    impl_->canvases.emplace_back(c);
    impl_->rootsDirty = true;
}

void UISystem::Unregister(Canvas* c) {
    // Sweeps out references that have gone empty along with the canvas itself.
    std::erase_if(impl_->canvases, [c](const Ref<Canvas>& r) { return !r || r.get() == c; });
    impl_->rootsDirty = true;
}

void UISystem::LayoutAll() {
    const int w = Application::screenWidth(), h = Application::screenHeight();
    for (Canvas* c : impl_->Roots(scene_)) c->Layout(w, h);
}

std::vector<RaycastResult> UISystem::RaycastAll(vec2 p) {
    std::vector<RaycastResult> hits;
    const int w = Application::screenWidth(), h = Application::screenHeight();
    // Runs on across canvases instead of restarting, so a node of a later canvas outranks every
    // node of an earlier one.
    int depth = 0;
    for (Canvas* c : impl_->Roots(scene_)) {
        DrawContext ctx = Impl::ContextFor(*c, w, h);
        if (ctx.world && ctx.alpha <= 0.f) continue;
        Walk(c->node(), 1.f, true, [&](Node& n, float, bool raycasts) {
            ++depth;
            if (!raycasts) return;
            for (auto& comp : n.components()) {
                auto* g = ComponentCast<Graphic>(comp.get());
                // The first enabled target graphic with a rectangle decides for the node, hit or
                // miss; graphics after it are not tried.
                if (!g || !g->enabled() || !g->raycastTarget || g->IsPendingDestroy()) continue;
                RectTransform* rt = g->rectTransform();
                if (!rt) continue;
                bool inside = false;
                if (!ctx.world) {
                    inside = rt->ContainsWorldPoint(p);
                } else {
                    // A world canvas can appear tilted on screen, so its four projected corners
                    // are tested as a convex quad.
                    auto corners = rt->GetWorldCorners();
                    vec2 q[4];
                    for (int i = 0; i < 4; ++i) q[i] = ctx.ToScreen(corners[size_t(i)]);
                    int sign = 0;
                    inside = true;
                    for (int i = 0; i < 4 && inside; ++i) {
                        vec2 a = q[i], b = q[(i + 1) % 4];
                        // The sign tells which side of edge a-b the point is on; inside means one
                        // side for all four, whichever way the corners run. For the square (0,0)
                        // (10,0) (10,10) (0,10), point (15,5) gives 50, then -50, so it is
                        // outside. Zero, on the edge's line, rules nothing out.
                        float cr = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                        int s = cr > 0 ? 1 : (cr < 0 ? -1 : 0);
                        if (s != 0 && sign != 0 && s != sign) inside = false;
                        if (s != 0) sign = s;
                    }
                }
                if (inside) hits.push_back({Ref<Node>(&n), g, n.layer, c->sortingOrder, depth});
                break;  // one element per node
            }
        });
    }
    // Puts the topmost node in front, which is why callers look at hits.front().
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
        return a.depth > b.depth;
    });
    return hits;
}

namespace {

// First pointer handler from `n` up through its parents.
Component* HandlerFrom(Node* n) {
    // Climbing lets a press on a button's label reach the button. Disabled components are passed
    // over and the search goes on upwards.
    for (; n; n = n->parent()) {
        for (auto& c : n->components()) {
            if (c->IsPendingDestroy() || !c->enabled()) continue;
            if (ComponentCast<PointerHandler>(c.get())) return c.get();
        }
    }
    return nullptr;
}

// Typing goes to the open on-screen keyboard.
void TypeIntoKeyboard(const InputSystem& in) {
    if (auto kb = TouchScreenKeyboard::Current()) {
        if (!in.text().empty()) kb->Append(in.text());
        for (int i = in.KeyPresses(Key::Backspace); i > 0; --i) kb->Backspace();
        if (in.KeyDown(Key::Return))
            kb->Submit();
        else if (in.KeyDown(Key::Escape))
            kb->Cancel();
    }
}

// The widgets under the canvases that take the pointer, in drawing order.
struct Widgets {
    std::vector<InputField*> fields;
    std::vector<Joystick*> sticks;
    std::vector<Button*> buttons;
};
Widgets FindWidgets(const std::vector<Canvas*>& roots) {
    Widgets w;
    for (Canvas* c : roots) {
        Walk(c->node(), 1.f, true, [&](Node& n, float, bool) {
            for (auto& comp : n.components()) {
                if (comp->IsPendingDestroy()) continue;
                // Every widget sought here takes the pointer: one look tells the rest apart.
                if (!ComponentCast<PointerHandler>(comp.get())) continue;
                if (auto* f = ComponentCast<InputField>(comp.get())) w.fields.push_back(f);
                if (auto* j = ComponentCast<Joystick>(comp.get())) w.sticks.push_back(j);
                if (auto* b = ComponentCast<Button>(comp.get())) w.buttons.push_back(b);
            }
        });
    }
    return w;
}

// Buttons pressed by the gamepad's fire button or by their own key.
void PressByKeys(const InputSystem& in, const std::vector<Button*>& buttons) {
    const bool padFire = in.gamepadFireDown();
    std::vector<Ref<Component>> refs(buttons.begin(), buttons.end());
    for (auto& r : refs) {
        auto* b = static_cast<Button*>(r.get());
        if (!b) continue;
        if ((padFire && b->pressOnGamepadFire) || (b->pressOnKey && in.KeyDown(b->pressOnKey)))
            b->Press();
    }
}

}  // namespace

void UISystem::Impl::DispatchPointers(UISystem& ui, const InputSystem& in,
                                      const std::vector<Ref<Component>>& fields) {
    auto isOver = [&](Component* handler, vec2 p) {
        auto hits = ui.RaycastAll(p);
        return !hits.empty() && hits.front().node &&
               HandlerFrom(hits.front().node.get()) == handler;
    };

    for (const PointerFrame& p : in.pointers()) {
        if (p.down) {
            auto hits = ui.RaycastAll(p.position);
            Component* handler = hits.empty() ? nullptr : HandlerFrom(hits.front().node.get());
            for (auto& r : fields) {
                auto* f = static_cast<InputField*>(r.get());
                if (f && f->isFocused() && f != handler) f->DeactivateInputField();
            }
            std::erase_if(captures, [&](const Capture& c) { return c.pointerId == p.id; });
            if (handler) {
                captures.push_back({p.id, Ref<Component>(handler), p.position});
                PointerEventData e{p.id, p.position, p.position, true};
                ComponentCast<PointerHandler>(handler)->OnPointerDown(e);
            }
            if (p.up) continue;
        }
        for (size_t i = 0; i < captures.size(); ++i) {
            auto cap = captures[i];
            if (cap.pointerId != p.id) continue;
            Component* h = cap.handler.get();
            if (!h) continue;
            PointerEventData e{p.id, p.position, cap.pressPosition, isOver(h, p.position)};
            auto* ph = ComponentCast<PointerHandler>(h);
            if (p.up) {
                ph->OnPointerUp(e);
            } else if (!p.down) {
                ph->OnDrag(e);
            }
        }
        if (p.up) std::erase_if(captures, [&](const Capture& c) { return c.pointerId == p.id; });
    }
    std::erase_if(captures, [](const Capture& c) { return !c.handler; });
}

// The fields a tap would open, for the page's touch handler (TouchScreenKeyboard::TapAreas):
// a field counts where the hit test at its centre finds the field itself (not one under
// a panel or a popup); one that edits already is left out (the page refocuses it itself).
namespace {
void PublishTapAreas(UISystem& ui, const std::vector<InputField*>& fields) {
    std::vector<TouchScreenKeyboard::TapArea> areas;
    for (InputField* f : fields) {
        if (!f || f->isFocused() || !f->IsInteractable()) continue;
        auto* rt = f->GetComponent<RectTransform>();
        if (!rt) continue;
        const auto c = rt->GetWorldCorners();
        TouchScreenKeyboard::TapArea a{c[0].x, c[0].y, c[0].x, c[0].y};
        for (const vec3& p : c) {
            a.x0 = std::min(a.x0, p.x), a.y0 = std::min(a.y0, p.y);
            a.x1 = std::max(a.x1, p.x), a.y1 = std::max(a.y1, p.y);
        }
        const auto hits = ui.RaycastAll({(a.x0 + a.x1) * 0.5f, (a.y0 + a.y1) * 0.5f});
        if (!hits.empty() && hits.front().node && HandlerFrom(hits.front().node.get()) == f)
            areas.push_back(a);
    }
    TouchScreenKeyboard::SetTapAreas(std::move(areas));
}
}  // namespace

void UISystem::PreUpdate() {
    AttachToRenderer();  // a renderer made after the user interface
    // The roots once for the layout and the widget walk: finding them looks up every
    // canvas's ancestors (a label's canvas hangs deep below its tank).
    const std::vector<Canvas*> roots = impl_->Roots(scene_);
    {
        const int w = Application::screenWidth(), h = Application::screenHeight();
        for (Canvas* c : roots) c->Layout(w, h);
    }
    InputSystem* in = scene_.GetSystem<InputSystem>();
    if (!in) return;

    TypeIntoKeyboard(*in);
    const Widgets widgets = FindWidgets(roots);
    std::vector<Ref<Component>> fieldRefs(widgets.fields.begin(), widgets.fields.end());
    {
        auto kb = TouchScreenKeyboard::Current();
        for (InputField* f : widgets.fields) {
            if (kb && f->keyboard() == kb) kb = nullptr;
        }
        impl_->ShowKeyboardPanel(scene_, kb);
    }
    impl_->DispatchPointers(*this, *in, fieldRefs);

    for (auto& r : fieldRefs) {
        if (auto* f = static_cast<InputField*>(r.get())) f->Step();
    }
    PublishTapAreas(*this, widgets.fields);
    for (Joystick* j : widgets.sticks) j->Step();
    PressByKeys(*in, widgets.buttons);
}

void UISystem::BuildDrawList(DrawList& out, int w, int h) {
    out.Clear();
    // Laid out again, since w and h come from the renderer and nodes may have moved since
    // PreUpdate. All canvases are laid out before the first is drawn.
    for (Canvas* c : impl_->Roots(scene_)) c->Layout(w, h);
    for (Canvas* c : impl_->Roots(scene_)) {
        DrawContext ctx = Impl::ContextFor(*c, w, h);
        Walk(c->node(), 1.f, true, [&](Node& n, float alpha, bool) {
            if (alpha <= 0.f) return;
            for (auto& comp : n.components()) {
                if (comp->IsPendingDestroy() || !comp->enabled()) continue;
                // Has to come before the graphics are drawn: a Toggle, for example, enables its
                // graphic or activates the graphic's node here, and the walk has not reached the
                // children yet.
                if (auto* s = ComponentCast<Selectable>(comp.get())) s->UpdateLook();
            }
            for (auto& comp : n.components()) {
                if (comp->IsPendingDestroy() || !comp->enabled()) continue;
                if (auto* g = ComponentCast<Graphic>(comp.get())) {
                    // A copy for each graphic, so that one node's alpha does not carry over to the
                    // next.
                    DrawContext local = ctx;
                    local.alpha *= alpha;
                    g->Populate(out, local);
                }
            }
        });
    }
}

void UISystem::Draw(int w, int h) {
    // A list of its own, so the one prepared for the overlay stays as it is.
    DrawList list;
    BuildDrawList(list, w, h);
    impl_->renderer.Draw(list, w, h);
}

std::optional<vec2> UISystem::ScreenPointOf(const Node& node) {
    if (auto* rt = node.GetComponent<RectTransform>()) {
        // Brings the rectangles up to date, so a node moved this frame answers its new place.
        LayoutAll();
        Canvas* c = node.GetComponentInParent<Canvas>();
        if (!c) return vec2(rt->worldCenter());
        DrawContext ctx =
            Impl::ContextFor(*c, Application::screenWidth(), Application::screenHeight());
        if (ctx.world && ctx.alpha <= 0.f) return std::nullopt;
        return ctx.ToScreen(rt->worldCenter());
    }
    auto& fn = CameraFn();
    std::optional<glm::mat4> vp = fn ? fn() : std::nullopt;
    if (!vp) return std::nullopt;
    vec4 clip = *vp * vec4(node.position(), 1.f);
    // With w at or below zero the point is not in front of the camera, and dividing by it would
    // mirror the point onto the screen.
    if (clip.w <= 1e-6f) return std::nullopt;
    vec2 ndc = vec2(clip) / clip.w;
    // Maps -1..1 to pixels: (0, 0.5) on an 800 × 600 screen gives (400, 450).
    return (ndc * 0.5f + 0.5f) *
           vec2(float(Application::screenWidth()), float(Application::screenHeight()));
}

// ---- static ----

std::vector<RaycastResult> UI::RaycastAll(vec2 p) {
    auto* s = UISystem::Current();
    return s ? s->RaycastAll(p) : std::vector<RaycastResult>{};
}

bool UI::IsPointerOverUI(vec2 p, uint32_t mask) {
    for (auto& h : RaycastAll(p)) {
        // The range is checked first because shifting a 32-bit value by a negative count or by 32
        // and more is undefined. Layer 5 tests bit 0x20.
        if (h.layer >= 0 && h.layer < 32 && (mask & (1u << h.layer))) return true;
    }
    return false;
}

vec2 UI::ReferenceToScreen(vec2 r) {
    // Each axis is scaled on its own here, unlike Canvas::ScaleFor, which uses one factor for
    // both.
    return {r.x * float(Application::screenWidth()) / kReferenceWidth,
            r.y * float(Application::screenHeight()) / kReferenceHeight};
}

vec2 UI::ScreenToReference(vec2 s) {
    return {s.x * kReferenceWidth / float(Application::screenWidth()),
            s.y * kReferenceHeight / float(Application::screenHeight())};
}

// ---- canvas ----

float Canvas::ScaleFor(int w, int h) {
    // An empty window answers 1, which keeps Layout from dividing by zero.
    if (w <= 0 || h <= 0) return 1.f;
    // The smaller ratio wins so that the whole reference area fits: 2 across and 1.5 up gives 1.5.
    return std::min(float(w) / kReferenceWidth, float(h) / kReferenceHeight);
}

void Canvas::Layout(int w, int h) {
    if (renderMode == RenderMode::Screen) {
        scale_ = ScaleFor(w, h);
        size_ = vec2(float(w), float(h)) / scale_;
        vec2 pivot = vec2(0.5f);
        if (auto* rt = GetComponent<RectTransform>()) pivot = rt->pivot;
        // The node goes where its pivot falls on the screen: pivot 0.5 on a width of 800 puts x at
        // 400, with 400 pixels on either side.
        vec3 want(pivot.x * float(w), pivot.y * float(h), 0.f);
        // The setters are called only when a value differs, so a settled canvas is left untouched
        // from frame to frame.
        if (node().localPosition() != want) node().SetLocalPosition(want);
        if (node().localScale() != vec3(scale_)) node().SetLocalScale(vec3(scale_));
        if (node().localRotation() != quat(1, 0, 0, 0)) node().SetLocalRotation(quat(1, 0, 0, 0));
    } else {
        // A world canvas keeps its own transform; only its size is read.
        scale_ = 1.f;
        if (auto* rt = GetComponent<RectTransform>()) size_ = rt->rect().size();
    }
    // Comes last because the tree is laid out from the root node set up above.
    RectTransform::LayoutTree(node());
}

void Canvas::OnEnable() {
    // The first canvas enabled in a scene creates the UISystem.
    scene().GetOrAddSystem<UISystem>().Register(this);
}

void Canvas::OnDisable() {
    // Only looks the system up: it may be gone by now, and disabling a canvas must not create a
    // new one.
    if (auto* s = scene().GetSystem<UISystem>()) s->Unregister(this);
}

}  // namespace platform::ui
