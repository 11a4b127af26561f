#pragma once
// The World owns every scene object, the clocks, the delayed calls and step
// sequences, the scene list and the engine services, and runs the frame.
//
// Order of one frame (World::Frame, engine/src/core/frame.cpp):
//   1. the input stages, in the order of InputStage (script steps, devices,
//      player keys, bot, notices); a stage that says stop ends the frame
//      before anything else of it happens
//   2. hand over finished downloads (Downloads::Deliver: while not Drawing()
//      it first waits for the ones started before this frame)
//   3. advance the clocks; run OnStart of components not started yet
//   4. fixed physics steps from an accumulator of game time (clamped), each:
//        OnPhysicsStep handlers -> physics world step -> trigger and collision
//        hooks -> OnAfterPhysicsStep handlers
//   5. OnStart of components the physics steps made
//   6. OnFrameStep handlers
//   7. tweens (game time and real time)
//   8. delayed calls that are due (game time), then step sequences
//   9. deferred destroys, then the requested scene change
//  10. the input's end of frame: this frame's key presses are used up
//  11. the store commits this frame's writes
//  12. render (the FrameIO)

#include <engine/object.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PhysicsWorld;
class Input;
class Audio;
class Store;
class Platform;
class Tweens;
class Downloads;
struct Picture;

/// Clocks of the world; read-only for game code except timeScale.
struct Time {
    /// Scaled frame time in seconds (0 while timeScale is 0).
    float deltaTime = 0;
    /// Real frame time in seconds, whatever the time scale.
    float unscaledDeltaTime = 0;
    /// Physics step in seconds of game time (50 Hz).
    float fixedDeltaTime = 0.02f;
    /// Game time runs at this rate; 0 pauses it (frame steps still run).
    float timeScale = 1;
    /// At most this much game time is fed to physics in one frame, in seconds.
    float maximumDeltaTime = 0.1f;
    /// Seconds of game time since the world started.
    double time = 0;
    /// Seconds of game time since the current scene was loaded.
    double timeSinceLevelLoad = 0;
    /// Real seconds since the world started.
    double unscaledTime = 0;
    uint64_t frameCount = 0;
};

enum class LoadMode { Single, Additive };

/// A loaded scene. Objects whose scene is unloaded are destroyed with it.
struct Scene {
    std::string name;
    int buildIndex = -1;
    /// Root objects of the scene in creation order.
    std::vector<Object*> roots;
};

/// Builds a scene's objects; objects created here come alive (OnCreate,
/// OnEnable) only after the builder returns, so fields can be set first.
using SceneBuilder = std::function<void(World&, Scene&)>;

/// A step sequence: steps run in order, waiting one frame or some seconds of
/// game time in between. It stops when its owner's object is switched off or destroyed.
class Sequence {
public:
    /// Runs `fn` and goes on at once.
    Sequence& Then(std::function<void()> fn);
    /// Waits until the next frame's sequence pass.
    Sequence& WaitFrame();
    /// Waits `seconds` of game time.
    Sequence& Wait(float seconds);
    /// Calls `fn` once per frame until it returns true.
    Sequence& Until(std::function<bool()> fn);

private:
    friend class World;
    struct Step {
        enum Kind { Call, Frame, Seconds, Loop } kind;
        std::function<void()> call;
        std::function<bool()> loop;
        float seconds = 0;
    };
    std::vector<Step> steps_;
};

/// What reads input at the start of a frame, in this order. The runner
/// plays the script's due steps and checks its limits first, then the window
/// reads the devices, then the player's keys and the riding bot turn them
/// into controls (the bot last, so it has the last word), then the notices
/// the run shows come up.
enum class InputStage { Script, Devices, PlayerKeys, Bot, Notices };
inline constexpr int kInputStageCount = static_cast<int>(InputStage::Notices) + 1;

/// Runs at the start of a frame; false ends the frame there.
using InputStageFn = std::function<bool(World&)>;

/// What draws a frame (nothing, headless) once it has run.
class FrameIO {
public:
    virtual ~FrameIO() = default;
    virtual void Render(World& world) {}
};

struct WorldConfig {
    float fixedDeltaTime = 0.02f;
};

class World {
public:
    /// `store` and `platform` outlive the world; physics, input, audio, tweens and downloads are owned.
    World(Store& store, Platform& platform, const WorldConfig& config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// Runs one frame of `dt` real seconds; see the order at the top of this
    /// file. False when an input stage ended it before the clocks moved: then
    /// nothing of the frame happened, not even the later stages.
    bool Frame(float dt, FrameIO* io = nullptr);
    /// Puts `run` at `stage` of every frame from the next on; an empty function
    /// leaves the stage out. Not to be called from inside a stage.
    void SetInputStage(InputStage stage, InputStageFn run);

    // Objects ---------------------------------------------------------------
    /// New object in the scene being built or the current scene, under `parent` when given.
    Object& CreateObject(std::string name, Object* parent = nullptr);
    /// Copies `original` with its children and components, at a world pose.
    Object& Instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent = nullptr);
    /// Marks the object (and its children) for destruction at the end of the frame.
    void Destroy(Object& object);
    /// Moves a root object out of its scene so it survives scene loads.
    void KeepAlive(Object& object);
    /// First object named `name` that is active in the hierarchy, or null.
    Object* Find(std::string_view name) const;
    Object* FindWithTag(std::string_view tag) const;
    /// First live component of type T anywhere in the world, or null.
    template <class T> T* FindComponent() const;

    // Scenes ----------------------------------------------------------------
    /// Appends a scene to the build list; its position is the order of registration.
    void RegisterScene(std::string name, SceneBuilder builder);
    int SceneCount() const { return static_cast<int>(builders_.size()); }
    /// Position of the named scene in the build list, or -1.
    int SceneIndex(std::string_view name) const;
    const std::string& SceneName(int buildIndex) const;
    /// Requests a scene change applied at the end of this frame; false for an unknown scene.
    bool LoadScene(std::string_view name, LoadMode mode = LoadMode::Single);
    bool LoadScene(int buildIndex, LoadMode mode = LoadMode::Single);
    /// The scene loaded last in Single mode, or null before the first load.
    Scene* ActiveScene() const { return active_; }
    /// Called after every load, once the scene's objects are alive.
    void OnSceneLoaded(std::function<void(Scene&, LoadMode)> fn);
    /// Applies a pending scene change now (used before the first frame).
    void ApplyPendingSceneChange();

    // Delayed calls and sequences (normally used through Component) ----------
    /// Starts a step sequence owned by `owner`; returns its id.
    int StartSequence(Component& owner, Sequence sequence);
    void StopSequence(int id);
    void StopSequences(Component& owner);
    /// Pending delayed calls, for tests and logs.
    int PendingInvokeCount() const;

    // Services --------------------------------------------------------------
    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    PhysicsWorld& Physics() { return *physics_; }
    Input& GetInput() { return *input_; }
    Audio& GetAudio() { return *audio_; }
    Tweens& GetTweens() { return *tweens_; }
    Store& GetStore() { return store_; }
    Platform& GetPlatform() { return platform_; }
    Downloads& GetDownloads() { return *downloads_; }
    /// Where a picture that arrives at run time (a download) becomes a
    /// texture named `name` that images can draw: the window's library.
    using PictureSink = std::function<void(std::string name, const Picture& picture)>;
    /// Set by whoever opens the window; an empty function when it closes.
    void SetPictureSink(PictureSink sink) { pictureSink_ = std::move(sink); }
    /// Hands `picture` to the sink; false (nothing done) when nothing draws (headless).
    bool AddPicture(std::string name, const Picture& picture) const;

    /// False while nothing draws the frames (a headless run): components
    /// that only change what is seen (spinning coins, lamps, wheel spin) skip
    /// their work, and the frame waits for pending downloads (stage 1) so a
    /// headless run stays deterministic. True unless the runner says otherwise.
    bool Drawing() const { return drawing_; }
    void SetDrawing(bool drawing) { drawing_ = drawing; }

    /// True while a physics step runs, from its first OnPhysicsStep to its
    /// last OnAfterPhysicsStep: what a trigger hook reports can wait until then.
    bool InPhysicsStep() const { return inPhysicsStep_; }

    /// Every component that is alive, in creation order (destroyed ones removed at frame end).
    const std::vector<Component*>& LiveComponents() const { return components_; }
    /// Changes whenever a component joins or leaves LiveComponents, so a
    /// list derived from it can be kept until then.
    unsigned ComponentsVersion() const { return componentsVersion_; }

private:
    friend class Object;
    friend class Component;
    struct Invocation;
    struct RunningSequence;
    struct PendingLoad;

    void BringAlive(Object& object);
    void ComponentAttached(Component& c);
    void Enable(Component& c);
    void Disable(Component& c);
    void RunStarts();
    void RunPhysicsSteps();
    void RunFrameSteps();
    void NumberComponent(Component& c);
    void ListStepHooks(Component& c);
    void DropIdleFromStepLists();
    template <class F> void RunStepHook(std::vector<Component*>& list, F&& call);
    void RunDelayedCalls();
    void RunSequences();
    void FlushDestroys();
    void UnloadScene(Scene& scene);
    void ScheduleInvoke(Component& c, void (Component::*fn)(), const Operation* op, std::string_view name,
                        float seconds);
    void CancelInvoke(Component& c, std::string_view name);
    void CancelAllInvokes(Component& c);
    bool IsInvoking(const Component& c, std::string_view name) const;

    Store& store_;
    Platform& platform_;
    Time time_;
    float accumulator_ = 0;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<Downloads> downloads_;
    PictureSink pictureSink_;
    std::array<InputStageFn, kInputStageCount> inputStages_;

    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Component*> components_;
    // Live components by step hook, in creation order; components that went
    // idle stay until the next pass drops them, so a pass never shifts.
    std::vector<Component*> frameHooks_;
    std::vector<Component*> physicsHooks_;
    std::vector<Component*> afterPhysicsHooks_;
    bool stepListsIdle_ = false;     // some listed component is no longer live
    unsigned stepListsVersion_ = 0;  // changes whenever a list is reordered or shrunk
    uint64_t nextComponentOrder_ = 1;
    std::vector<Component*> unstarted_;
    std::vector<Object*> destroyQueue_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* building_ = nullptr;
    std::vector<std::pair<std::string, SceneBuilder>> builders_;
    std::unique_ptr<PendingLoad> pendingLoad_;
    std::vector<std::function<void(Scene&, LoadMode)>> sceneLoaded_;
    std::vector<Invocation> invocations_;
    std::vector<RunningSequence> sequences_;
    int nextSequenceId_ = 1;
    unsigned componentsVersion_ = 0;
    uint64_t invokeOrder_ = 0;
    bool drawing_ = true;
    bool inPhysicsStep_ = false;
};

template <class T> T* World::FindComponent() const {
    for (Component* c : components_)
        if (auto* t = dynamic_cast<T*>(c); t && !c->IsDestroyed()) return t;
    return nullptr;
}

}  // namespace engine
