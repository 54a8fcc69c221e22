/*
 * Runs a scene's frame and owns the life of its nodes, components, tasks and systems. Components
 * sit in one dispatch table; the hook lists and the list of unstarted components hold indexes into
 * it, so a removal leaves a null hole and the indexes stay good until CompactDispatch rebuilds the
 * lot. Frame fixes the order: starts, fixed steps, updates, tasks, late updates, queued
 * destruction, then rendering. Destroy merely queues, and FlushDestroyed deletes once the update
 * hooks have run. The static Time functions read the clock of whichever scene is current.
 */
#include "platform/scene/Scene.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cassert>

namespace platform {

// Serves two kinds of task: with frameFn set it runs once a frame until that returns false,
// otherwise fn runs when the clock chosen by kind reaches due. A negative repeat means a single
// run, zero means once a frame, a positive value is the interval on that clock.
struct Scene::Task {
    uint64_t id;
    Component* owner;  // valid while !dead: a task dies before its owner goes
    std::function<void()> fn;
    std::function<bool()> frameFn;
    TimeKind kind;
    double due;
    float repeat;
    // RunTasks skips the task until the frame count has passed this value, so a task started in
    // frame 10 runs in frame 11 at the earliest.
    int startFrame;
    bool dead = false;
};

// Every live scene of an engine context in creation order. The current scene is the
// newest live one (or the one being stepped): destroying scenes in any order never
// leaves Current() pointing at a destroyed scene (a "previous" link per scene did, when
// an older scene went first).
struct Scene::Registry {
    std::vector<Scene*> live;
    Scene* current = nullptr;
};

namespace {
Scene::Registry& Scenes() {
    return Engine::Current().Get<Scene::Registry>();
}
}  // namespace

Scene::Scene() : registry_(&Scenes()) {
    registry_->live.push_back(this);
    registry_->current = this;
}

Scene::~Scene() {
    // Skipped after Quit, which has already torn the nodes down. Nodes must go before the systems,
    // because DeleteNode calls OnNodeDestroyed on them.
    if (!torn_) {
        torn_ = true;
        while (!roots_.empty()) DeleteNode(roots_.front().get());
    }
    tasks_.clear();
    // Reverse creation order; a system being destroyed no longer answers GetSystem,
    // so a destructor that looks for another system only finds live ones.
    while (!systems_.empty()) {
        auto last = std::move(systems_.back().second);
        systems_.pop_back();
        last.reset();
    }
    // The context it was made in (a scene goes before its context).
    auto& live = registry_->live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (registry_->current == this) registry_->current = live.empty() ? nullptr : live.back();
}

Scene* Scene::Current() {
    return Scenes().current;
}

// Needs a current scene to exist; callers that may run without one should use Current and test for
// null.
Scene& Scene::Get() {
    Scene* current = Scenes().current;
    assert(current && "no current scene");
    return *current;
}

// ---------------------------------------------------------------- nodes

Node* Scene::CreateNode(std::string name, Node* parent) {
    // make_unique cannot reach Node's private constructor; Scene can, as a friend.
    auto owned = std::unique_ptr<Node>(new Node(*this, std::move(name)));
    Node* n = owned.get();
    n->parent_ = parent;
    n->inScene_ = true;
    // A root starts active; a child takes its parent's state, so a node made under an inactive
    // parent starts inactive.
    n->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    (parent ? parent->children_ : roots_).push_back(std::move(owned));
    return n;
}

// building_ counts nested calls, since a build function may instantiate other templates. The inner
// call drops the count from 2 to 1 and wakes nothing; the outermost one reaches 0 and wakes
// everything under its root, so Awake finds its children and siblings in place.
Node* Scene::Instantiate(const Template& t, vec3 position, quat rotation, Node* parent) {
    ++building_;
    Node* root = CreateNode(t.name, parent);
    root->SetPositionAndRotation(position, rotation);
    if (t.build) t.build(*root);
    --building_;
    if (building_ == 0) {
        // Awake and OnEnable over the new subtree, in creation order, once it is whole.
        std::function<void(Node&)> wake = [&](Node& n) {
            // Ends the descent here, leaving Awake to ActivateComponent when the node is later
            // reported active.
            if (!n.activeInHierarchy_) return;
            // Walked by index with the size read afresh, because Awake and OnEnable may add
            // components or children and move the vectors' storage.
            for (size_t i = 0; i < n.components_.size(); ++i)
                ActivateComponent(n.components_[i].get());
            for (size_t i = 0; i < n.children_.size(); ++i) wake(*n.children_[i]);
        };
        wake(*root);
    }
    return root;
}

Node* Scene::Instantiate(const Template& t, Node* parent) {
    return Instantiate(t, parent ? parent->position() : vec3(0.f),
                       parent ? parent->rotation() : quat(1, 0, 0, 0), parent);
}

// The flag makes a repeated request a no-op, so a node is queued once. It stays in the hierarchy
// until FlushDestroyed.
void Scene::Destroy(Node* node) {
    if (!node || node->pendingDestroy_) return;
    node->pendingDestroy_ = true;
    pendingNodes_.push_back(node);
}

void Scene::Destroy(Component* c) {
    if (!c || c->pendingDestroy_) return;
    c->pendingDestroy_ = true;
    pendingComponents_.push_back(c);
}

void Scene::Destroy(Node* node, float delay) {
    if (!node) return;
    if (delay <= 0.f) return Destroy(node);
    // Counted on game time, so the delay stands still while the time scale is 0. The Ref lets
    // FlushDestroyed drop the entry if the node goes earlier by another way.
    delayedDestroys_.push_back({Ref<Node>(node), clock_.time + delay});
}

// With a slash the first part must name a root: "A/B/C" looks for "B/C" below root "A", trying
// further roots called "A" if the first has no match. Without a slash the name is searched for at
// any depth, root by root.
Node* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    if (slash != std::string_view::npos) {
        std::string_view head = path.substr(0, slash);
        for (auto& r : roots_) {
            if (r->name == head) {
                if (Node* f = r->Find(path.substr(slash + 1))) return f;
            }
        }
        return nullptr;
    }
    for (auto& r : roots_) {
        if (Node* f = r->FindDeep(path)) return f;
    }
    return nullptr;
}

void Scene::ForEachNode(const std::function<void(Node&)>& fn) const {
    std::function<void(Node&)> walk = [&](Node& n) {
        fn(n);
        for (size_t i = 0; i < n.children_.size(); ++i) walk(*n.children_[i]);
    };
    for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

// Inactive and unstarted components count too; 100 entries with 7 holes give 93.
size_t Scene::ComponentCount() const {
    return dispatch_.size() - dispatchHoles_;
}

// ---------------------------------------------------------------- components

void Scene::RegisterComponent(Component* c) {
    const int at = int(dispatch_.size());
    // Lets removal null this entry directly, without searching the table.
    c->dispatchIndex_ = at;
    dispatch_.push_back(c);
    if (c->hooks_ & kFixedHook) fixedHooks_.push_back(at);
    if (c->hooks_ & kUpdateHook) updateHooks_.push_back(at);
    if (c->hooks_ & kLateHook) lateHooks_.push_back(at);
    unstarted_.push_back(at);
}

// May be called repeatedly: awoken_ limits Awake to one call, and enabledCalled_ pairs OnEnable
// with OnDisable. A disabled component on an active node still gets Awake, but not OnEnable. The
// flags are set before the hooks so that a nested call cannot repeat them, and enabled_ and the
// node's state are read after Awake, which may have changed them.
void Scene::ActivateComponent(Component* c) {
    if (c->pendingDestroy_ && torn_) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    if (c->enabled_ && c->node_->activeInHierarchy_ && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        c->OnEnable();
    }
}

void Scene::DeactivateComponent(Component* c) {
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
}

void Scene::OnNodeActiveChanged(Node& n) {
    if (n.activeInHierarchy_) {
        // Instantiate wakes the subtree itself once it is whole.
        if (building_ > 0) return;
        for (size_t i = 0; i < n.components_.size(); ++i) ActivateComponent(n.components_[i].get());
    } else {
        for (size_t i = 0; i < n.components_.size(); ++i) {
            Component* c = n.components_[i].get();
            // Tasks are stopped for good, not paused: activating the node again does not bring
            // them back.
            StopTasksOf(c);
            DeactivateComponent(c);
        }
    }
}

template <class F>
void Scene::ForEachLive(const std::vector<int>& list, F&& f) {
    // Components added during the walk wait for the next one.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        // Null for a component destroyed since the last compaction. The state is tested right
        // before the call, so a component disabled by an earlier one in the same walk is skipped.
        Component* c = dispatch_[size_t(list[i])];
        if (c && c->enabled_ && c->started_ && c->node_->activeInHierarchy_) f(c);
    }
}

// ---------------------------------------------------------------- frame

void Scene::Frame(float realDt) {
    Scene* outer = registry_->current;
    registry_->current = this;

    float capped = std::clamp(realDt, 0.f, Time::kMaximumDeltaTime);
    clock_.unscaledDeltaTime = capped;
    // The scale is read once here, so a change made during the frame affects deltaTime from the
    // next frame on.
    clock_.deltaTime = capped * clock_.timeScale;
    clock_.unscaledTime += capped;
    clock_.frameCount += 1;

    // Components created since the last frame start before their first fixed step.
    RunStarts();
    // 1. fixed steps on game time
    clock_.fixedAccumulator += clock_.deltaTime;
    float frameDt = clock_.deltaTime;
    // Runs as many whole steps as have built up and carries the rest over: 2.5 steps' worth gives
    // two steps and leaves half a step. The small tolerance keeps rounding from pushing a due step
    // into the next frame.
    while (clock_.fixedAccumulator >= double(Time::kFixedDeltaTime) - 1e-7) {
        clock_.fixedAccumulator -= Time::kFixedDeltaTime;
        clock_.inFixedStep = true;
        ForEachLive(fixedHooks_, [](Component* c) { c->FixedUpdate(); });
        for (size_t i = 0; i < systems_.size(); ++i)
            systems_[i].second->FixedStep(Time::kFixedDeltaTime);
        clock_.inFixedStep = false;
    }
    // The tolerance above can leave a tiny negative remainder.
    if (clock_.fixedAccumulator < 0) clock_.fixedAccumulator = 0;
    clock_.time += frameDt;

    // 2. Start of components that are live and have not started
    RunStarts();
    // 3. input
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->PreUpdate();
    // 4. Update
    ForEachLive(updateHooks_, [](Component* c) { c->Update(); });
    // 5. tasks
    RunTasks();
    // 6. tweens
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->PostTasks(clock_.deltaTime);
    // 7. LateUpdate
    ForEachLive(lateHooks_, [](Component* c) { c->LateUpdate(); });
    // 8. destruction
    FlushDestroyed();
    onFrameEnd.Raise();
    // 9. commit, render
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->EndOfFrame();
    RunRender();

    // The scene that was current before the frame, unless the frame destroyed it.
    auto& live = registry_->live;
    const bool outerLive = outer && std::find(live.begin(), live.end(), outer) != live.end();
    registry_->current = outerLive ? outer : this;
}

// Called twice per frame, so that components created during the fixed steps can start before
// Update. An entry that is not ready stays listed; a started or destroyed one is marked -1 and
// erased after the loop, which keeps positions steady while Start adds more.
void Scene::RunStarts() {
    // Components added by a Start wait for the next pass, as they are after the end.
    const size_t n = unstarted_.size();
    bool dropped = false;
    for (size_t i = 0; i < n; ++i) {
        Component* c = dispatch_[size_t(unstarted_[i])];
        if (c && !c->started_ && !(c->awoken_ && c->enabled_ && c->node_->activeInHierarchy_))
            continue;  // not yet
        unstarted_[i] = -1;
        dropped = true;
        if (c && !c->started_) {
            c->started_ = true;
            c->Start();
        }
    }
    if (dropped) std::erase(unstarted_, -1);
}

void Scene::RunRender() {
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->Render();
}

void Scene::Pause(bool paused) {
    // Fixed before the loop, so components added by a hook are not told.
    const size_t n = dispatch_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = dispatch_[i];
        if (c && c->awoken_ && c->node_->activeInHierarchy_) c->OnApplicationPause(paused);
    }
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnApplicationPause(paused);
}

// Notifies components and systems while the nodes still exist, then deletes the nodes. The systems
// stay until the destructor, and get a last EndOfFrame after the nodes have gone.
void Scene::Quit() {
    if (quitting_) return;
    quitting_ = true;
    const size_t n = dispatch_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = dispatch_[i];
        if (c && c->awoken_ && c->node_->activeInHierarchy_) c->OnApplicationQuit();
    }
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnApplicationQuit();
    torn_ = true;
    while (!roots_.empty()) DeleteNode(roots_.front().get());
    tasks_.clear();
    // These lists hold raw pointers to nodes and components that have just been deleted.
    pendingNodes_.clear();
    pendingComponents_.clear();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].second->EndOfFrame();
}

// ---------------------------------------------------------------- tasks

TaskHandle Scene::StartTask(Component& owner, float delay, std::function<void()> fn, TimeKind kind,
                            float repeatRate) {
    auto t = std::make_unique<Task>();
    t->id = ++nextTaskId_;
    t->owner = &owner;
    t->fn = std::move(fn);
    t->kind = kind;
    // A negative delay counts as 0, and even then the first run waits for a later frame.
    t->due = (kind == TimeKind::Game ? clock_.time : clock_.unscaledTime) + std::max(0.f, delay);
    t->repeat = repeatRate;
    t->startFrame = clock_.frameCount;
    owner.taskCount_++;
    tasks_.push_back(std::move(t));
    // A task started on an inactive node never runs.
    if (!owner.node_->activeInHierarchy_) StopTasksOf(&owner);
    // Returned even when the task was stopped just above; StopTask ignores a handle whose task is
    // dead or erased.
    return TaskHandle{nextTaskId_};
}

TaskHandle Scene::StartFrameTask(Component& owner, std::function<bool()> fn) {
    TaskHandle h = StartTask(owner, 0.f, nullptr, TimeKind::Real);
    for (auto& t : tasks_) {
        // StartTask has no parameter for frameFn, so the new entry is found by its id and
        // completed here.
        if (t->id == h.id) t->frameFn = std::move(fn);
    }
    return h;
}

void Scene::StopTask(TaskHandle h) {
    for (auto& t : tasks_) {
        if (t->id == h.id && !t->dead) {
            t->dead = true;
            t->owner->taskCount_--;
        }
    }
}

size_t Scene::TaskCount() const {
    size_t n = 0;
    for (auto& t : tasks_) n += t->dead ? 0 : 1;
    return n;
}

// taskCount_ is the number of the component's tasks that are not dead, which spares the scan for
// components without any. Code that marks a task dead must lower it exactly once.
void Scene::StopTasksOf(Component* c) {
    if (c->taskCount_ == 0) return;
    for (auto& t : tasks_) {
        if (!t->dead && t->owner == c) {
            t->dead = true;
            c->taskCount_--;
        }
    }
}

void Scene::RunTasks() {
    const int frame = clock_.frameCount;
    for (size_t i = 0; i < tasks_.size(); ++i) {
        Task* t = tasks_[i].get();
        if (t->dead || t->startFrame >= frame) continue;
        if (t->frameFn) {
            bool more = t->frameFn();
            t = tasks_[i].get();  // the vector may have grown
            if (!more && !t->dead) {
                t->dead = true;
                t->owner->taskCount_--;
            }
            continue;
        }
        double now = t->kind == TimeKind::Game ? clock_.time : clock_.unscaledTime;
        // The tolerance lets a task due at 1.0 run when the summed frame times land a hair below
        // 1.0.
        if (now + 1e-9 < t->due) continue;
        if (t->repeat >= 0.f) {
            // Counts on from the due time, not from now, so lateness does not add up: due at 1.0
            // with a repeat of 0.5 and run at 1.02, it is next due at 1.5. It runs at most once a
            // frame, so runs missed in a long frame follow in later ones.
            t->due += t->repeat;
            if (t->due < now && t->repeat == 0.f) t->due = now;
        } else {
            // Marked before the call, so a callback that stops its own task does not lower
            // taskCount_ a second time.
            t->dead = true;
            t->owner->taskCount_--;
        }
        auto fn = t->fn;  // the callback may start tasks and grow the vector
        fn();
    }
    std::erase_if(tasks_, [](const std::unique_ptr<Task>& t) { return t->dead; });
}

// ---------------------------------------------------------------- destruction

void Scene::FlushDestroyed() {
    // The index moves on only when an entry is kept, since erasing shifts the next one into its
    // place. Nodes now due join the pending list and go in this same flush.
    for (size_t i = 0; i < delayedDestroys_.size();) {
        auto& d = delayedDestroys_[i];
        if (!d.node) {
            delayedDestroys_.erase(delayedDestroys_.begin() + long(i));
        } else if (clock_.time + 1e-9 >= d.due) {
            Destroy(d.node.get());
            delayedDestroys_.erase(delayedDestroys_.begin() + long(i));
        } else {
            ++i;
        }
    }
    // OnDestroy may ask for more destruction; it all goes in this frame.
    for (int guard = 0; guard < 64 && (!pendingNodes_.empty() || !pendingComponents_.empty());
         ++guard) {
        // Refs are taken before anything in this round is deleted: if a parent and its child were
        // both queued, deleting the parent frees the child, whose Ref then reads as none and is
        // skipped. The swap leaves the member lists free for requests made by the hooks, which the
        // next round handles.
        std::vector<Ref<Component>> comps;
        std::vector<Ref<Node>> nodes;
        comps.swap(pendingComponents_);
        nodes.swap(pendingNodes_);
        for (auto& c : comps) {
            if (c) DestroyComponentNow(c.get());
        }
        for (auto& n : nodes) {
            if (n) DeleteNode(n.get());
        }
    }
    // Compacts when there are over 64 holes and they exceed a quarter of the table: with 300
    // entries, 80 holes qualify and 70 do not. It happens here because no walk over the index
    // lists is under way.
    if (dispatchHoles_ > 64 && dispatchHoles_ * 4 > dispatch_.size()) CompactDispatch();
}

void Scene::DestroyComponentNow(Component* c) {
    StopTasksOf(c);
    DeactivateComponent(c);
    if (c->awoken_) c->OnDestroy();
    if (c->dispatchIndex_ >= 0) {
        dispatch_[size_t(c->dispatchIndex_)] = nullptr;
        ++dispatchHoles_;
    }
    auto& list = c->node_->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == c) {
            list.erase(it);
            break;
        }
    }
}

// Works in passes over the whole subtree, parents first: OnDisable runs on its components before
// the first OnDestroy, and nothing is freed until the hooks and the systems are done, so a hook
// can still reach other nodes of the subtree.
void Scene::DeleteNode(Node* n) {
    std::vector<Node*> nodes;
    std::function<void(Node*)> collect = [&](Node* x) {
        nodes.push_back(x);
        for (auto& ch : x->children_) collect(ch.get());
    };
    collect(n);
    // Makes a Destroy call on these nodes from a hook do nothing.
    for (Node* x : nodes) x->pendingDestroy_ = true;
    for (Node* x : nodes) {
        for (size_t i = 0; i < x->components_.size(); ++i) {
            Component* c = x->components_[i].get();
            StopTasksOf(c);
            DeactivateComponent(c);
        }
    }
    for (Node* x : nodes) {
        for (size_t i = 0; i < x->components_.size(); ++i) {
            Component* c = x->components_[i].get();
            if (c->awoken_) c->OnDestroy();
        }
    }
    // The hooks may have added nodes or components under the dying subtree: collect again.
    nodes.clear();
    collect(n);
    for (Node* x : nodes) {
        // Systems are told while the node and its components still exist, so they can look up what
        // they hold for it.
        for (auto& sys : systems_) sys.second->OnNodeDestroyed(*x);
        for (auto& c : x->components_) {
            StopTasksOf(c.get());
            if (c->dispatchIndex_ >= 0) {
                dispatch_[size_t(c->dispatchIndex_)] = nullptr;
                c->dispatchIndex_ = -1;
                ++dispatchHoles_;
            }
        }
    }
    auto& list = n->parent_ ? n->parent_->children_ : roots_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == n) {
            list.erase(it);  // deletes the subtree
            break;
        }
    }
}

// Renumbers the live components in their existing order, so hooks keep running in registration
// order. The index lists must be rebuilt in the same go, as their old values no longer match the
// table.
void Scene::CompactDispatch() {
    std::vector<Component*> packed;
    packed.reserve(dispatch_.size() - dispatchHoles_);
    for (Component* c : dispatch_) {
        if (c) {
            c->dispatchIndex_ = int(packed.size());
            packed.push_back(c);
        }
    }
    dispatch_.swap(packed);
    dispatchHoles_ = 0;
    fixedHooks_.clear();
    updateHooks_.clear();
    lateHooks_.clear();
    unstarted_.clear();
    for (Component* c : dispatch_) {
        const int at = c->dispatchIndex_;
        if (c->hooks_ & kFixedHook) fixedHooks_.push_back(at);
        if (c->hooks_ & kUpdateHook) updateHooks_.push_back(at);
        if (c->hooks_ & kLateHook) lateHooks_.push_back(at);
        if (!c->started_) unstarted_.push_back(at);
    }
}

// ---------------------------------------------------------------- Time

float Time::deltaTime() {
    // Inside a fixed step the step length is returned, so the same movement code works in
    // FixedUpdate and Update.
    const Clock& c = Scene::Get().clock();
    return c.inFixedStep ? kFixedDeltaTime : c.deltaTime;
}
float Time::unscaledDeltaTime() {
    return Scene::Get().clock().unscaledDeltaTime;
}
// During the fixed steps this is still the previous frame's time, because Frame advances game time
// after them; unscaledTime has already moved on by then.
float Time::time() {
    return float(Scene::Get().clock().time);
}
float Time::unscaledTime() {
    return float(Scene::Get().clock().unscaledTime);
}
int Time::frameCount() {
    return Scene::Get().clock().frameCount;
}
float Time::timeScale() {
    return Scene::Get().clock().timeScale;
}
void Time::SetTimeScale(float s) {
    // Negative scales become 0, which stops game time while unscaled time runs on.
    Scene::Get().clock().timeScale = std::max(0.f, s);
}

}  // namespace platform
