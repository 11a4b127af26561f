/*
 * Runs the life of objects and components: creation and cloning, activation hooks, physics and
 * frame steps, delayed calls, sequences, scene loading and destruction. One list owns the objects
 * and each object owns its components, while the step lists, start queue, invocations and
 * sequences hold bare pointers that FlushDestroys has to retire. Destroy and LoadScene only record
 * a request, which FlushDestroys and ApplyPendingSceneChange carry out. Components get rising
 * order numbers, and these decide the order in which step hooks run.
 */
#include <engine/audio.h>
#include <engine/http.h>
#include <engine/input.h>
#include <engine/log.h>
#include <engine/physics.h>
#include <engine/store.h>
#include <engine/tween.h>
#include <engine/world.h>

#include <algorithm>
#include <cassert>
#include <unordered_set>

namespace engine {

// One delayed call. The action is `fn`, or `op` when `fn` is null; cancelling and querying match
// on `target` and `name`.
struct World::Invocation {
    Component* target;
    void (Component::*fn)();
    const Operation* op;
    std::string name;
    double due;
    // Breaks ties between equal due times and shows RunDelayedCalls which entries were added
    // during its pass.
    uint64_t order;
};

// Progress of a started sequence: `step` is the entry being worked on, and the resume fields carry
// a wait from one pass to the next.
struct World::RunningSequence {
    int id;
    Component* owner;
    Sequence sequence;
    size_t step = 0;
    double resumeAt = -1;     // game time a Wait step ends, -1 when not waiting
    uint64_t resumeFrame = 0; // frame a WaitFrame step ends, 0 when not waiting
    bool done = false;
};

struct World::PendingLoad {
    int buildIndex;
    LoadMode mode;
};

// ---- Sequence -----------------------------------------------------------------

Sequence& Sequence::Then(std::function<void()> fn) {
    steps_.push_back({Step::Call, std::move(fn), {}, 0});
    return *this;
}
Sequence& Sequence::WaitFrame() {
    steps_.push_back({Step::Frame, {}, {}, 0});
    return *this;
}
Sequence& Sequence::Wait(float seconds) {
    steps_.push_back({Step::Seconds, {}, {}, seconds});
    return *this;
}
// The function is asked once per pass while it returns false; the sequence moves on as soon as it
// returns true.
Sequence& Sequence::Until(std::function<bool()> fn) {
    steps_.push_back({Step::Loop, {}, std::move(fn), 0});
    return *this;
}

// ---- World --------------------------------------------------------------------

World::World(Store& store, Platform& platform, const WorldConfig& config)
    : store_(store),
      platform_(platform),
      physics_(std::make_unique<PhysicsWorld>()),
      input_(std::make_unique<Input>()),
      audio_(std::make_unique<Audio>()),
      tweens_(std::make_unique<Tweens>()),
      downloads_(std::make_unique<Downloads>()) {
    time_.fixedDeltaTime = config.fixedDeltaTime;
}

World::~World() {
    // Tear down in reverse creation order with the hooks a scene unload runs,
    // so components leave the physics world before it goes.
    std::vector<Object*> all;
    // Roots are enough, because FlushDestroys collects their children. Going through objects_ also
    // reaches roots that KeepAlive took out of their scene.
    for (auto& o : objects_)
        if (!o->parent_) all.push_back(o.get());
    for (auto it = all.rbegin(); it != all.rend(); ++it) Destroy(**it);
    FlushDestroys();
}

bool World::AddPicture(std::string name, const Picture& picture) const {
    if (!pictureSink_) return false;
    pictureSink_(std::move(name), picture);
    return true;
}

Object& World::CreateObject(std::string name, Object* parent) {
    // A child takes its parent's scene; a root goes to the scene being built, or else to the
    // active one, which may be null.
    Scene* scene = parent ? parent->scene_ : (building_ ? building_ : active_);
    objects_.push_back(std::unique_ptr<Object>(new Object(*this, scene, std::move(name))));
    Object& o = *objects_.back();
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
        o.UpdateActiveInHierarchy(parent->activeInHierarchy_);
    } else {
        if (scene) scene->roots.push_back(&o);
        // During a scene build, roots are not activated here; ApplyPendingSceneChange does it once
        // the builder has finished.
        if (!building_) {
            o.joined_ = true;
            o.UpdateActiveInHierarchy(true);
        }
    }
    return o;
}

Object& World::Instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent) {
    CloneMap map;
    std::vector<Component*> copies;
    Scene* scene = parent ? parent->scene_ : (building_ ? building_ : active_);

    // Copy the whole tree before anything comes alive, so OnCreate of the
    // copy sees every part and every reference already remapped.
    std::function<Object&(const Object&, Object*)> copyTree = [&](const Object& src, Object* dstParent) -> Object& {
        // Built by hand rather than through CreateObject, which could bring the copy alive while
        // it is still incomplete.
        objects_.push_back(std::unique_ptr<Object>(new Object(*this, scene, src.name_)));
        Object& dst = *objects_.back();
        dst.tag_ = src.tag_;
        dst.tagId_ = src.tagId_;
        dst.layer_ = src.layer_;
        dst.activeSelf_ = src.activeSelf_;
        dst.localPosition_ = src.localPosition_;
        dst.localRotation_ = src.localRotation_;
        dst.localScale_ = src.localScale_;
        if (dstParent) {
            dst.parent_ = dstParent;
            dstParent->children_.push_back(&dst);
        }
        map.Add(&src, &dst);
        for (auto& c : src.components_) {
            std::unique_ptr<Component> copy = c->Clone();
            copy->object_ = &dst;
            copies.push_back(copy.get());
            dst.components_.push_back(std::move(copy));
        }
        for (Object* child : src.children_) copyTree(*child, &dst);
        return dst;
    };
    // The null parent keeps the new root out of any child list during the walk. If the parent lies
    // inside the original tree, the walk would otherwise run into its own copy.
    Object& root = copyTree(original, nullptr);
    ++componentsVersion_;
    // OnCloned waits until the map covers the whole tree. Numbers follow the copying order, so a
    // parent's components come before those of its children in the step lists.
    for (Component* c : copies) {
        components_.push_back(c);
        NumberComponent(*c);
        c->OnCloned(map);
    }
    root.localPosition_ = position;
    root.localRotation_ = rotation;
    if (parent) {
        // The pose is a world pose: convert it into the parent's frame.
        root.parent_ = parent;
        parent->children_.push_back(&root);
        root.SetPosition(position);
        root.SetRotation(rotation);
        root.UpdateActiveInHierarchy(parent->activeInHierarchy_);
    } else {
        if (scene) scene->roots.push_back(&root);
        if (!building_) {
            root.joined_ = true;
            root.UpdateActiveInHierarchy(true);
        }
    }
    return root;
}

// Only queues the object. It may be queued twice before the flush, which skips the second entry.
void World::Destroy(Object& object) {
    if (object.destroyed_) return;
    destroyQueue_.push_back(&object);
}

// Takes the root out of its scene's list and clears the scene pointer through the whole tree, so
// UnloadScene, which starts from the scene's roots, no longer reaches it.
void World::KeepAlive(Object& object) {
    assert(!object.parent_ && "only root objects can be kept alive");
    if (object.scene_) std::erase(object.scene_->roots, &object);
    std::function<void(Object&)> detach = [&](Object& o) {
        o.scene_ = nullptr;
        for (Object* c : o.children_) detach(*c);
    };
    detach(object);
}

// Inactive objects are passed over. Among equal names the one created first wins, as objects_
// keeps creation order; null means no match.
Object* World::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

Object* World::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

// ---- lifecycle ------------------------------------------------------------------

void World::BringAlive(Object& object) {
    // The size is read again each turn because a hook may attach components. Those have been
    // through ComponentAttached by then, and the flags keep their hooks from running twice.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (!object.activeInHierarchy_) return;  // a hook switched the object off again
        if (!c.created_) {
            // Set before the hook, so a nested activation during OnCreate does not call it again.
            c.created_ = true;
            c.OnCreate();
        }
        // State is read afresh because OnCreate may have disabled the component, enabled it
        // already or switched the object off.
        if (c.enabled_ && !c.live_ && !c.destroyed_ && object.activeInHierarchy_) Enable(c);
    }
}

void World::ComponentAttached(Component& c) {
    components_.push_back(&c);
    NumberComponent(c);
    ++componentsVersion_;
    Object& o = c.GetObject();
    // On an inactive object the hooks are left to BringAlive, which picks up components whose
    // created_ is still false.
    if (!o.activeInHierarchy_) return;
    c.created_ = true;
    c.OnCreate();
    if (c.enabled_ && !c.live_ && o.activeInHierarchy_) Enable(c);
}

void World::Enable(Component& c) {
    if (c.live_) return;
    c.live_ = true;
    // A component switched off and on before its start is queued twice; RunStarts checks started_,
    // so it still starts once.
    if (!c.started_) unstarted_.push_back(&c);
    ListStepHooks(c);
    c.OnEnable();
}

void World::Disable(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    // The component stays listed for now, since erasing it here could shift a list that
    // RunStepHook is walking. The flag has it removed at the next clean-up.
    stepListsIdle_ = stepListsIdle_ || c.inStepLists_;
    // Sequences end for good when their owner is disabled. Delayed calls stay scheduled, and
    // RunDelayedCalls runs them unless the target is destroyed.
    StopSequences(c);
    c.OnDisable();
}

// ---- step hook lists -------------------------------------------------------------

void World::NumberComponent(Component& c) { c.order_ = nextComponentOrder_++; }

void World::ListStepHooks(Component& c) {
    if (c.inStepLists_) return;  // went idle and came back before it was dropped
    const unsigned hooks = c.StepHooks();
    if (!hooks) return;
    c.inStepLists_ = true;
    auto insert = [&](std::vector<Component*>& list) {
        // Nearly always the newest component: the end of the list.
        auto at = list.end();
        if (!list.empty() && list.back()->order_ > c.order_)
            at = std::lower_bound(list.begin(), list.end(), c.order_,
                                  [](const Component* a, uint64_t order) { return a->order_ < order; });
        // An insert before the end shifts entries under a running pass, so the version tells it to
        // find its place again. Adding order 5 to 3, 7, 9 does this; adding 10 does not.
        if (at != list.end()) ++stepListsVersion_;
        list.insert(at, &c);
    };
    if (hooks & Component::kFrameHook) insert(frameHooks_);
    if (hooks & Component::kPhysicsHook) insert(physicsHooks_);
    if (hooks & Component::kAfterPhysicsHook) insert(afterPhysicsHooks_);
}

void World::DropIdleFromStepLists() {
    if (!stepListsIdle_) return;
    stepListsIdle_ = false;
    ++stepListsVersion_;
    auto idle = [](Component* c) { return !c->live_ || c->destroyed_; };
    // The flags are cleared while the idle entries can still be found. One flag covers all three
    // lists, so a component must leave all of them before ListStepHooks may add it again.
    for (Component* c : frameHooks_)
        if (idle(c)) c->inStepLists_ = false;
    for (Component* c : physicsHooks_)
        if (idle(c)) c->inStepLists_ = false;
    for (Component* c : afterPhysicsHooks_)
        if (idle(c)) c->inStepLists_ = false;
    std::erase_if(frameHooks_, idle);
    std::erase_if(physicsHooks_, idle);
    std::erase_if(afterPhysicsHooks_, idle);
}

// Calls `call` on every live, started component of `list` that existed when
// the pass began, in creation order, as a walk over every component would:
// a component switched on during the pass is reached when it comes after the
// one running, one made during the pass waits for the next pass.
template <class F> void World::RunStepHook(std::vector<Component*>& list, F&& call) {
    DropIdleFromStepLists();
    // Components made during the pass get numbers from here on. The lists are sorted, so the first
    // such entry ends the walk.
    const uint64_t limit = nextComponentOrder_;
    size_t i = 0;
    while (i < list.size()) {
        Component* c = list[i];
        // Kept as a copy, so the search below need not read the component after its handler has
        // run.
        const uint64_t order = c->order_;
        if (order >= limit) break;
        const unsigned version = stepListsVersion_;
        if (c->live_ && c->started_ && !c->destroyed_) call(*c);
        if (version == stepListsVersion_) {
            ++i;
            continue;
        }
        // Resumes behind the last order handled. If 5 is running in the list 5, 9 and its handler
        // enables 3 and 7, the walk goes on at 7, and 3 waits for the next pass.
        i = static_cast<size_t>(std::upper_bound(list.begin(), list.end(), order,
                                                 [](uint64_t o, const Component* a) { return o < a->order_; }) -
                                list.begin());
    }
}

void World::RunStarts() {
    // Starting can create components that must start too, so drain in rounds.
    while (!unstarted_.empty()) {
        std::vector<Component*> batch;
        // Swapping gives the round a fixed list; components enabled by an OnStart land in the next
        // round.
        batch.swap(unstarted_);
        // A component disabled before its start is dropped here, and Enable queues it again
        // because started_ is still false.
        for (Component* c : batch)
            if (!c->started_ && c->live_ && !c->destroyed_) {
                c->started_ = true;
                c->OnStart();
            }
    }
}

void World::RunPhysicsSteps() {
    // The cap limits how many steps a long frame can cause: with a cap of 0.1 and a step of 0.02,
    // a one second frame adds about 5 steps instead of 50.
    accumulator_ += std::min(time_.deltaTime, time_.maximumDeltaTime);
    const float step = time_.fixedDeltaTime;
    // A small tolerance keeps 60 Hz frames from drifting into an extra step
    // through float rounding of the accumulator.
    // Cleared however the step ends, a hook's exception included.
    struct StepFlag {
        bool& flag;
        explicit StepFlag(bool& f) : flag(f) { flag = true; }
        ~StepFlag() { flag = false; }
    };
    // What is left over carries into the next call: 0.05 with a step of 0.02 runs two steps and
    // keeps 0.01.
    while (accumulator_ >= step - 1e-6f) {
        accumulator_ -= step;
        StepFlag inStep(inPhysicsStep_);
        RunStepHook(physicsHooks_, [step](Component& c) { c.OnPhysicsStep(step); });
        // Step() takes in what the handlers changed before it steps Bullet.
        physics_->Step(step);
        // Dispatched before the after-physics hooks, so these see what the event handlers changed.
        physics_->DispatchEvents();
        RunStepHook(afterPhysicsHooks_, [step](Component& c) { c.OnAfterPhysicsStep(step); });
    }
}

void World::RunFrameSteps() {
    const float dt = time_.deltaTime;
    RunStepHook(frameHooks_, [dt](Component& c) { c.OnFrameStep(dt); });
}

// ---- delayed calls ---------------------------------------------------------------

void World::ScheduleInvoke(Component& c, void (Component::*fn)(), const Operation* op, std::string_view name,
                           float seconds) {
    // A negative delay counts as zero. The operation is held by pointer and must outlive this
    // entry.
    invocations_.push_back({&c, fn, op, std::string(name), time_.time + std::max(0.0f, seconds), invokeOrder_++});
}

void World::CancelInvoke(Component& c, std::string_view name) {
    std::erase_if(invocations_, [&](const Invocation& i) { return i.target == &c && i.name == name; });
}

void World::CancelAllInvokes(Component& c) {
    std::erase_if(invocations_, [&](const Invocation& i) { return i.target == &c; });
}

bool World::IsInvoking(const Component& c, std::string_view name) const {
    return std::any_of(invocations_.begin(), invocations_.end(),
                       [&](const Invocation& i) { return i.target == &c && i.name == name; });
}

int World::PendingInvokeCount() const { return static_cast<int>(invocations_.size()); }

void World::RunDelayedCalls() {
    // Calls scheduled while this pass runs wait for the next frame, so a call
    // that schedules itself cannot spin inside one frame.
    const uint64_t passLimit = invokeOrder_;
    // Searches for the earliest due call again each turn, because a call may schedule or cancel
    // others and so invalidate iterators. Equal due times run in the order they were scheduled.
    for (;;) {
        auto due = invocations_.end();
        for (auto it = invocations_.begin(); it != invocations_.end(); ++it) {
            if (it->order >= passLimit || it->due > time_.time) continue;
            if (due == invocations_.end() || it->due < due->due || (it->due == due->due && it->order < due->order))
                due = it;
        }
        if (due == invocations_.end()) return;
        // Taken out before it runs, so the call can schedule itself again under the same name and
        // IsInvoking no longer counts this one.
        Invocation call = std::move(*due);
        invocations_.erase(due);
        if (call.target->destroyed_) continue;
        if (call.fn) (call.target->*call.fn)();
        else call.op->Call(*call.target, Arg{});
    }
}

// ---- sequences --------------------------------------------------------------------

int World::StartSequence(Component& owner, Sequence sequence) {
    // Nothing runs yet. The first step waits for a later RunSequences pass, even when a running
    // sequence starts this one.
    sequences_.push_back({nextSequenceId_++, &owner, std::move(sequence)});
    return sequences_.back().id;
}

void World::StopSequence(int id) {
    // Marked rather than erased, so the indexes of a running RunSequences pass stay valid.
    for (auto& s : sequences_)
        if (s.id == id) s.done = true;
}

void World::StopSequences(Component& owner) {
    for (auto& s : sequences_)
        if (s.owner == &owner) s.done = true;
}

void World::RunSequences() {
    const size_t count = sequences_.size();
    for (size_t i = 0; i < count; ++i) {
        // Index access every time: a step may start a sequence and grow the vector.
        if (sequences_[i].done) continue;
        if (!sequences_[i].owner->live_ || sequences_[i].owner->destroyed_) {
            sequences_[i].done = true;
            continue;
        }
        for (;;) {
            // Fetched again each turn, since the step before may have reallocated the vector.
            RunningSequence& s = sequences_[i];
            if (s.done || s.step >= s.sequence.steps_.size()) {
                s.done = true;
                break;
            }
            Sequence::Step& step = s.sequence.steps_[s.step];
            if (step.kind == Sequence::Step::Call) {
                // Advanced before the call, because `s` may dangle once the function has started
                // another sequence.
                ++s.step;
                auto fn = step.call;  // the call may grow sequences_, so keep our own copy
                fn();
                continue;
            }
            if (step.kind == Sequence::Step::Frame) {
                // The first visit sets the target and yields: reached in frame 10, the step waits
                // for 11, and the pass in frame 11 moves on.
                if (s.resumeFrame == 0) {
                    s.resumeFrame = time_.frameCount + 1;
                    break;
                }
                if (time_.frameCount < s.resumeFrame) break;
                s.resumeFrame = 0;
                ++s.step;
                continue;
            }
            if (step.kind == Sequence::Step::Seconds) {
                // The end time is fixed on the first visit. A wait of zero falls through within
                // the same pass.
                if (s.resumeAt < 0) s.resumeAt = time_.time + step.seconds;
                if (time_.time < s.resumeAt) break;
                s.resumeAt = -1;
                ++s.step;
                continue;
            }
            // Copied for the same reason as a call step; afterwards the entry is looked up by
            // index, not through `s`.
            auto fn = step.loop;
            if (!fn()) break;
            ++sequences_[i].step;
        }
    }
    std::erase_if(sequences_, [](const RunningSequence& s) { return s.done; });
}

// ---- destruction and scenes ------------------------------------------------------------

void World::FlushDestroys() {
    // OnDisable and OnDestroy may queue further objects, so rounds repeat until the queue stays
    // empty.
    while (!destroyQueue_.empty()) {
        std::vector<Object*> queue;
        queue.swap(destroyQueue_);
        std::vector<Object*> doomed;
        std::function<void(Object*)> collect = [&](Object* o) {
            // An object queued along with its ancestor is collected once.
            if (o->destroyed_) return;
            o->destroyed_ = true;
            doomed.push_back(o);
            for (Object* c : o->children_) collect(c);
        };
        for (Object* o : queue) {
            if (o->destroyed_) continue;
            // Switch the tree off first so OnDisable runs as for any deactivation.
            o->destroyed_ = false;
            o->UpdateActiveInHierarchy(false);
            collect(o);
        }
        // Partners of destroyed triggers hear the exit while its collider still exists.
        physics_->DispatchExits();
        for (Object* o : doomed)
            for (auto& c : o->components_) {
                // A component that never ran OnCreate gets no OnDestroy either.
                if (c->created_) c->OnDestroy();
                c->destroyed_ = true;
                // Comes after OnDestroy, so calls and sequences started by that hook are ended
                // too.
                CancelAllInvokes(*c);
                StopSequences(*c);
            }
        std::unordered_set<Object*> gone(doomed.begin(), doomed.end());
        for (Object* o : doomed) {
            tweens_->Forget(*o);
            // Unlinking matters at the top of a destroyed tree; below that, the parent's child
            // list goes with the parent.
            if (o->parent_ && !gone.count(o->parent_)) std::erase(o->parent_->children_, o);
            if (!o->parent_ && o->scene_) std::erase(o->scene_->roots, o);
        }
        // The lists must let go of destroyed components before they are deleted.
        stepListsIdle_ = true;
        DropIdleFromStepLists();
        std::erase_if(components_, [](Component* c) { return c->destroyed_; });
        ++componentsVersion_;
        std::erase_if(unstarted_, [](Component* c) { return c->destroyed_; });
        // Objects go last, since deleting them frees the components whose flags the lines above
        // still read.
        std::erase_if(objects_, [&](const std::unique_ptr<Object>& o) { return gone.count(o.get()) > 0; });
    }
    // Tests the done flag alone, as the owners of these entries may already be deleted.
    std::erase_if(sequences_, [](const RunningSequence& s) { return s.done; });
}

void World::RegisterScene(std::string name, SceneBuilder builder) {
    // The position in this list is the build index. If a name is registered twice, SceneIndex
    // finds the first.
    builders_.emplace_back(std::move(name), std::move(builder));
}

int World::SceneIndex(std::string_view name) const {
    for (size_t i = 0; i < builders_.size(); ++i)
        if (builders_[i].first == name) return static_cast<int>(i);
    return -1;
}

// Throws std::out_of_range for an index outside the list.
const std::string& World::SceneName(int buildIndex) const { return builders_.at(buildIndex).first; }

bool World::LoadScene(std::string_view name, LoadMode mode) {
    int index = SceneIndex(name);
    if (index < 0) {
        LogError("scene \"{}\" is not in the build list", name);
        return false;
    }
    return LoadScene(index, mode);
}

bool World::LoadScene(int buildIndex, LoadMode mode) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        LogError("scene position {} is not in the build list", buildIndex);
        return false;
    }
    // Replaces a request that has not been applied yet, so the last load asked for wins.
    pendingLoad_ = std::make_unique<PendingLoad>(PendingLoad{buildIndex, mode});
    return true;
}

void World::OnSceneLoaded(std::function<void(Scene&, LoadMode)> fn) { sceneLoaded_.push_back(std::move(fn)); }

void World::UnloadScene(Scene& scene) {
    std::vector<Object*> roots = scene.roots;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) Destroy(**it);
    // Flushed at once, because ApplyPendingSceneChange frees the scenes next and the objects still
    // point to them.
    FlushDestroys();
}

void World::ApplyPendingSceneChange() {
    if (!pendingLoad_) return;
    PendingLoad load = *pendingLoad_;
    // Cleared before any hook or builder runs, so a load they request is kept for the next call.
    pendingLoad_.reset();
    if (load.mode == LoadMode::Single) {
        for (auto& s : scenes_) UnloadScene(*s);
        scenes_.clear();
        active_ = nullptr;
        // Physics time left over from the old scenes is not owed to the new one.
        accumulator_ = 0;
    }
    scenes_.push_back(std::make_unique<Scene>());
    Scene& scene = *scenes_.back();
    scene.name = builders_[load.buildIndex].first;
    scene.buildIndex = load.buildIndex;
    building_ = &scene;
    // building_ must be reset on an exception too, or later roots would be filed under this scene
    // and left inactive by CreateObject.
    try {
        builders_[load.buildIndex].second(*this, scene);
    } catch (...) {
        building_ = nullptr;
        throw;
    }
    building_ = nullptr;
    if (load.mode == LoadMode::Single) {
        // An additive load leaves the active scene alone, so roots created later still go there.
        active_ = &scene;
        time_.timeSinceLevelLoad = 0;
    }
    // Copied because activation hooks may create roots or keep some alive, which changes
    // scene.roots during the walk.
    std::vector<Object*> roots = scene.roots;
    for (Object* root : roots) {
        if (root->destroyed_) continue;
        root->joined_ = true;
        root->UpdateActiveInHierarchy(true);
    }
    for (auto& fn : sceneLoaded_) fn(scene, load.mode);
}

}  // namespace engine
