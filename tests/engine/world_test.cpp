// The object lifecycle, the frame order, delayed calls, step sequences,
// scenes and object copies.

#include "scene_fixture.h"

#include <engine/physics.h>
#include <engine/tween.h>
#include <engine/world.h>

#include <engine/log.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Object;
using engine::World;
using test::kFrame;

// Shared by all the recording components below, so its order is the order of events across
// objects, and most tests compare it whole. It outlives a single test, which is why the fixture
// empties it first. Tests that care about a later moment clear it again just before that moment.
std::vector<std::string> journal;

// Makes the world's calls visible: lifecycle hooks and most operations write "<tag>.<what>" to the
// journal, while SetCount and the physics steps leave only a number behind. Tests read the journal
// for order and the counters for how often.
class Recorder : public engine::ComponentOf<Recorder> {
public:
    static constexpr const char* kTypeName = "Recorder";
    // Ties the exact strings that InvokeByName and SendMessage look up to the methods. The
    // argument kind follows from the signature: Ping takes none, SetCount an int, Say a text. A
    // renamed string here breaks the lookups in the tests below, as matching is case-sensitive.
    static void RegisterOperations(engine::ComponentType& type) {
        type.Add("Ping", &Recorder::Ping);
        type.Add("SetCount", &Recorder::SetCount);
        type.Add("Say", &Recorder::Say);
        // Both ends belong to the range: 1 and 3 run, 0 and 4 are refused before the method is
        // entered.
        type.Add("SetLevel", &Recorder::SetLevel).Range(1, 3);
        type.Add("SetSpeed", &Recorder::SetSpeed).Range(-1, 1);
        // Without a range a huge value such as 1e30 goes through, but infinity is still refused.
        type.Add("SetDrift", &Recorder::SetDrift);
        // The predicate is asked on the component before the call. Its text ends up in the error
        // line: "it takes a slot that exists".
        type.Add("OpenSlot", &Recorder::OpenSlot).Accepts(&Recorder::HasSlot, "a slot that exists");
        // One body for a row of a table, as the level controller's story operations are.
        type.Add<Recorder>("Knock", [](Recorder& r) { journal.push_back(r.tag + ".knock"); });
    }
    // MakeRecorder sets this after Add has returned. Inside a scene builder that is early enough,
    // because the hooks run only once the builder is done.
    std::string tag = "r";
    int pings = 0;
    int count = 0;
    int frames = 0;
    int physicsSteps = 0;
    // Not owned. A copied component starts with the template's pointer, and OnCloned then
    // redirects it.
    Object* partner = nullptr;

    void Ping() { ++pings; journal.push_back(tag + ".ping"); }
    void SetCount(int n) { count = n; }
    void Say(const std::string& text) { journal.push_back(tag + ".say " + text); }
    void SetLevel(int n) { journal.push_back(tag + ".level " + std::to_string(n)); }
    void SetSpeed(float v) { journal.push_back(tag + ".speed " + std::to_string(v)); }
    void SetDrift(float v) { journal.push_back(tag + ".drift " + std::to_string(v)); }
    // Slots 0 and 2 exist, slot 1 is an empty entry.
    bool HasSlot(int slot) const { return slot == 0 || slot == 2; }
    // Does not test the slot itself; it relies on the HasSlot check made on the way in by name.
    void OpenSlot(int slot) { journal.push_back(tag + ".slot " + std::to_string(slot)); }

    void OnCreate() override { journal.push_back(tag + ".create"); }
    void OnEnable() override { journal.push_back(tag + ".enable"); }
    void OnDisable() override { journal.push_back(tag + ".disable"); }
    void OnStart() override { journal.push_back(tag + ".start"); }
    void OnPhysicsStep(float) override { ++physicsSteps; }
    // Only the first frame step is journaled, so long runs stay readable and a later one leaves no
    // entry. The counter goes on for every step.
    void OnFrameStep(float) override {
        if (frames++ == 0) journal.push_back(tag + ".frame");
    }
    void OnDestroy() override { journal.push_back(tag + ".destroy"); }
    // Remap answers with the copy's own counterpart when the partner lies inside the copied tree,
    // and with the same pointer when it lies outside. Without this the copy would point back into
    // its template.
    void OnCloned(const engine::CloneMap& map) override { partner = map.Remap(partner); }
};

// Destroys its victim during its frame step.
class Killer : public engine::ComponentOf<Killer> {
public:
    static constexpr const char* kTypeName = "Killer";
    Object* victim = nullptr;
    bool victimAliveInFrame = false;
    void OnFrameStep(float) override {
        if (!victim) return;
        // The victim may still be read on the next line because destruction waits for the frame's
        // end. Clearing the pointer afterwards keeps later frames from touching a dead object.
        GetWorld().Destroy(*victim);
        victimAliveInFrame = !victim->IsDestroyed();
        victim = nullptr;
    }
};

class WorldTest : public test::SceneFixture {
protected:
    // GoogleTest builds a new fixture for each test, so this runs before each test body and no
    // entries leak from one test to the next.
    WorldTest() { journal.clear(); }
    // Names the object and tags its recorder alike, so a journal entry tells which object wrote
    // it. With a parent given, the new object becomes its child.
    Recorder& MakeRecorder(World& w, const std::string& name, Object* parent = nullptr) {
        auto& r = w.CreateObject(name, parent).Add<Recorder>();
        r.tag = name;
        return r;
    }
};

TEST_F(WorldTest, ObjectsBuiltForASceneComeAliveAfterTheBuilderInOrder) {
    LoadTestScene([&](World& w, engine::Scene&) {
        Object& a = MakeRecorder(w, "a").GetObject();
        MakeRecorder(w, "b", &a);
        EXPECT_TRUE(journal.empty()) << "nothing comes alive while the scene is built";
    });
    // Each object is created and enabled before the next one is touched: the result is not both
    // creates followed by both enables. The child b comes after its parent.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable"}));
    Step();
    // Starts wait for the first frame, and all of them run before the first frame step. A
    // component can therefore count on the others having started when its own frame step comes.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable", "a.start", "b.start",
                                                 "a.frame", "b.frame"}));
}

TEST_F(WorldTest, SwitchingOffStopsStepsAndSwitchingOnRunsEnableAgainButNotCreateOrStart) {
    Recorder* r = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) { r = &MakeRecorder(w, "a"); });
    Step(3);
    EXPECT_EQ(r->frames, 3);
    journal.clear();
    r->GetObject().SetActive(false);
    Step(5);
    EXPECT_EQ(r->frames, 3);
    r->GetObject().SetActive(true);
    Step(1);
    EXPECT_EQ(r->frames, 4);
    // The fourth frame step leaves no "a.frame" here, since the recorder journals only its first.
    // A second create or start would show.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.disable", "a.enable"}));
}

// Writes its tag into the journal at every frame step; a switcher also runs
// its action once, from its frame step.
class Ticker : public engine::ComponentOf<Ticker> {
public:
    static constexpr const char* kTypeName = "Ticker";
    std::string tag;
    // Armed by a test from outside; empty means the ticker only journals.
    std::function<void(World&)> act;
    void OnFrameStep(float) override {
        journal.push_back(tag);
        // The action is taken out of the member before it is called, so it runs once even though
        // the step repeats, and the member is already empty while it runs.
        if (act) std::exchange(act, nullptr)(GetWorld());
    }
};

// Only a physics step, and no step at all.
class PhysicsOnly : public engine::ComponentOf<PhysicsOnly> {
public:
    static constexpr const char* kTypeName = "PhysicsOnly";
    void OnPhysicsStep(float) override {}
};
// Overrides no step hook, so its mask is expected to be 0.
class NoSteps : public engine::ComponentOf<NoSteps> {
public:
    static constexpr const char* kTypeName = "NoSteps";
};
class AfterPhysicsOnly : public engine::ComponentOf<AfterPhysicsOnly> {
public:
    static constexpr const char* kTypeName = "AfterPhysicsOnly";
    void OnAfterPhysicsStep(float) override {}
};

TEST_F(WorldTest, ComponentTypesTellWhichStepsTheyTake) {
    using engine::Component;
    // The mask has one bit for each step hook the type overrides. The components are bare
    // temporaries with no object or world, so the answer has to come from the type alone.
    EXPECT_EQ(Recorder().StepHooks(), Component::kFrameHook | Component::kPhysicsHook);
    EXPECT_EQ(Ticker().StepHooks(), Component::kFrameHook);
    EXPECT_EQ(PhysicsOnly().StepHooks(), Component::kPhysicsHook);
    EXPECT_EQ(NoSteps().StepHooks(), 0u);
    EXPECT_EQ(AfterPhysicsOnly().StepHooks(), Component::kAfterPhysicsHook);
}

TEST_F(WorldTest, AFramePassStepsWhatIsLiveInCreationOrderWhateverTheHandlersSwitch) {
    // Made in this order: switchers s and t around tickers a, b, c. One
    // switcher acts during a pass; the journal shows that pass and the next.
    using Names = std::vector<std::string>;
    // `pass` is the journal of the frame in which the actor runs its action, `next` that of the
    // frame after. Together they tell a change that acts at once from one that waits.
    struct Case {
        const char* what;
        const char* actor;
        const char* startsOff;  // a ticker switched off (after it started) before the pass, or ""
        std::function<void(World&)> act;
        Names pass, next;
    };
    // Builds an action that switches the named object. The name is captured as a pointer, which is
    // fine for the string literals used here. Only roots are searched, so it finds objects without
    // a parent.
    auto on = [](const char* name, bool active) {
        return [name, active](World& w) {
            for (Object* o : w.ActiveScene()->roots)
                if (o->Name() == name) o->SetActive(active);
        };
    };
    // What decides is the place in creation order relative to the actor. With s acting, c still
    // lies ahead, so switching it on gives s a b t c in the same pass. With t acting, a's turn has
    // gone by: that pass reads s b t c, and a appears first in the next one.
    const Case cases[] = {
        {"a later one switched on steps in the same pass", "s", "c", on("c", true), {"s", "a", "b", "t", "c"},
         {"s", "a", "b", "t", "c"}},
        {"an earlier one switched on waits for the next pass", "t", "a", on("a", true), {"s", "b", "t", "c"},
         {"s", "a", "b", "t", "c"}},
        {"a later one switched off is skipped", "s", "", on("b", false), {"s", "a", "t", "c"}, {"s", "a", "t", "c"}},
        {"one switched off and on again steps once", "s", "",
         [on](World& w) {
             // Off and on within one action must leave b with a single turn: neither lost nor
             // taken twice.
             on("b", false)(w);
             on("b", true)(w);
         },
         {"s", "a", "b", "t", "c"}, {"s", "a", "b", "t", "c"}},
        {"one made in the pass waits for the next", "s", "",
         [](World& w) { w.CreateObject("d").Add<Ticker>().tag = "d"; }, {"s", "a", "b", "t", "c"},
         {"s", "a", "b", "t", "c", "d"}},
        {"a destroyed one steps until the frame ends", "s", "",
         [](World& w) {
             for (Object* o : w.ActiveScene()->roots)
                 if (o->Name() == "b") w.Destroy(*o);
         },
         {"s", "a", "b", "t", "c"}, {"s", "a", "t", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Ticker*> tickers;
        LoadTestScene([&](World& w, engine::Scene&) {
            // The order of this list is the creation order on which the expected passes rest.
            for (const char* name : {"s", "a", "b", "t", "c"}) {
                tickers.push_back(&w.CreateObject(name).Add<Ticker>());
                tickers.back()->tag = name;
            }
        }, c.what);
        // A warm-up frame, so that each ticker has started before the pass under test. The action
        // is armed only afterwards, or it would be spent here.
        Step();
        // An empty string has the terminator as its first character, so cases without a
        // switched-off ticker skip this.
        if (*c.startsOff) on(c.startsOff, false)(*world);
        for (Ticker* t : tickers)
            if (t->tag == c.actor) t->act = c.act;
        journal.clear();
        Step();
        EXPECT_EQ(journal, c.pass);
        journal.clear();
        Step();
        EXPECT_EQ(journal, c.next);
    }
}

// ---- switching objects from a trigger handler -------------------------------------

// Journals its hooks as "<tag>.<hook>"; `act` runs once, from its next trigger stay.
class Toucher : public engine::ComponentOf<Toucher> {
public:
    static constexpr const char* kTypeName = "WorldTestToucher";
    std::string tag;
    std::function<void(Toucher&, engine::Collider&)> act;
    void OnEnable() override { journal.push_back(tag + ".enable"); }
    void OnDisable() override { journal.push_back(tag + ".disable"); }
    void OnStart() override { journal.push_back(tag + ".start"); }
    void OnPhysicsStep(float) override { journal.push_back(tag + ".step"); }
    void OnFrameStep(float) override { journal.push_back(tag + ".frame"); }
    void OnTriggerStay(engine::Collider& other) override {
        // Journaled before the action runs, so the entries the action causes stand after the stay
        // that triggered it.
        journal.push_back(tag + ".stay " + other.GetObject().Name());
        // Emptied before the call, so the action fires in one stay only, although stays repeat
        // with each physics step.
        if (act) std::exchange(act, nullptr)(*this, other);
    }
    void OnTriggerExit(engine::Collider& other) override {
        journal.push_back(tag + ".exit " + other.GetObject().Name());
    }
    void OnDestroy() override { journal.push_back(tag + ".destroy"); }
};

// One thing the rider can do to an object while the physics events of that step are still being
// handed out. `zone` is the collider the rider is touching, `gate` an object that starts switched
// off.
struct TriggerSwitchCase {
    const char* name;
    /// What the rider does from inside its trigger stay.
    std::function<void(Toucher& rider, engine::Collider& zone, Object& gate)> act;
    /// The journal of that frame and the next, one physics step each.
    std::vector<std::string> expected;
};

TEST_F(WorldTest, SwitchingObjectsFromATriggerHandlerActsAtOnceAndKeepsTheEventsSound) {
    // Each frame is one physics step: the rider's and the zone's step hooks,
    // then the stays (the body's side first), then the exits, then the frame steps.
    const TriggerSwitchCase cases[] = {
        {"the other object off",
         [](Toucher&, engine::Collider& zone, Object&) { zone.GetObject().SetActive(false); },
         {"rider.step", "zone.step", "rider.stay Zone", "zone.disable", "rider.exit Zone", "rider.frame",  //
          "rider.step", "rider.frame"}},
        // The zone is not told the rider stays once it has gone.
        {"its own object off",
         [](Toucher& rider, engine::Collider&, Object&) { rider.GetObject().SetActive(false); },
         {"rider.step", "zone.step", "rider.stay Zone", "rider.disable", "zone.exit Rider", "zone.frame",  //
          "zone.step", "zone.frame"}},
        // The gate starts before the frame steps and takes physics steps and
        // stays from the next step on.
        {"an overlapping trigger on",
         [](Toucher&, engine::Collider&, Object& gate) { gate.SetActive(true); },
         {"rider.step", "zone.step", "rider.stay Zone", "gate.enable", "zone.stay Rider", "gate.start",
          "rider.frame", "zone.frame", "gate.frame",  //
          "rider.step", "zone.step", "gate.step", "rider.stay Zone", "zone.stay Rider", "rider.stay Gate",
          "gate.stay Rider", "rider.frame", "zone.frame", "gate.frame"}},
        // Destroyed at the end of the frame, with the exit the rider hears then.
        {"the other object destroyed",
         [](Toucher&, engine::Collider& zone, Object&) { zone.GetObject().GetWorld().Destroy(zone.GetObject()); },
         {"rider.step", "zone.step", "rider.stay Zone", "zone.stay Rider", "rider.frame", "zone.frame",
          "zone.disable", "rider.exit Zone", "zone.destroy",  //
          "rider.step", "rider.frame"}},
    };
    for (const TriggerSwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Toucher* rider = nullptr;
        Object* gate = nullptr;
        LoadTestScene([&](World& w, engine::Scene&) {
            // Makes an object with a box and a toucher. None of the three is moved, so the boxes
            // of size 1, 2 and 4 sit inside one another and overlap from the start.
            auto add = [&](const char* name, const char* tag, engine::Vec3 size, bool trigger) -> Toucher& {
                Object& o = w.CreateObject(name);
                auto& box = o.Add<engine::BoxCollider>();
                box.size = size;
                box.isTrigger = trigger;
                auto& t = o.Add<Toucher>();
                t.tag = tag;
                return t;
            };
            rider = &add("Rider", "rider", {1, 1, 1}, false);
            // The rider is the one with a body, so its side hears the stays first. Without gravity
            // it keeps its place; otherwise it could fall out of the triggers and change the
            // journal.
            rider->GetObject().Add<engine::RigidBody>().useGravity = false;
            add("Zone", "zone", {4, 4, 4}, true);
            gate = &add("Gate", "gate", {2, 2, 2}, true).GetObject();
            // Switched off while the scene is still being built, so the gate has neither been
            // enabled nor started when a case switches it on. That is why "gate.enable" and
            // "gate.start" both appear in that case.
            gate->SetActive(false);
        });
        // Takes the starts and the first contact out of the way, so the journal holds only settled
        // frames. At 50 physics steps a second, 0.02 s is exactly one step per frame; the usual
        // shorter test frame would leave some frames without a step.
        world->Frame(0.02f);
        journal.clear();
        // Armed after the warm-up frame, so the action fires in the first stay of the two frames
        // that are compared.
        rider->act = [&c, gate](Toucher& r, engine::Collider& zone) { c.act(r, zone, *gate); };
        world->Frame(0.02f);
        world->Frame(0.02f);
        EXPECT_EQ(journal, c.expected);
    }
}

TEST_F(WorldTest, ObjectCreatedInactiveIsCreatedOnItsFirstActivation) {
    Recorder* r = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) {
        r = &MakeRecorder(w, "a");
        // Comes before any hook has run, so it leaves no "a.disable" either: an object that was
        // not yet enabled has nothing to disable.
        r->GetObject().SetActive(false);
    });
    Step(2);
    EXPECT_TRUE(journal.empty());
    r->GetObject().SetActive(true);
    // No frame is stepped between the switch and this check, so create and enable must have run
    // inside SetActive itself. The start would still wait for a frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable"}));
}

TEST_F(WorldTest, PhysicsStepsRunAtFiftyHertzWhateverTheFrameRate) {
    Recorder* r = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) { r = &MakeRecorder(w, "a"); });
    // Sixty test frames make one second of game time, and 1 / 0.02 gives 50 physics steps. Some
    // frames therefore carry no physics step.
    Step(60);
    EXPECT_EQ(r->physicsSteps, 50);
    world->GetTime().timeScale = 0;
    Step(60);
    EXPECT_EQ(r->physicsSteps, 50) << "no physics while the game is paused";
    EXPECT_EQ(r->frames, 120) << "frame steps go on at time scale 0";
}

TEST_F(WorldTest, DelayedCallsRunInGameTimeAndWaitWhilePaused) {
    Recorder* r = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) { r = &MakeRecorder(w, "a"); });
    // The name is the key by which IsInvoking and CancelInvoke find the pending call; the method
    // pointer is what runs.
    r->Invoke(&Recorder::Ping, "Ping", 0.5f);
    // 29 frames are about 0.483 s, just short of the delay. The two paused seconds that follow add
    // nothing, so one more frame reaches 0.5 s and the call comes due.
    Step(29);
    EXPECT_EQ(r->pings, 0);
    world->GetTime().timeScale = 0;
    Step(120);
    EXPECT_EQ(r->pings, 0);
    world->GetTime().timeScale = 1;
    Step(1);
    EXPECT_EQ(r->pings, 1);
    // The call is used up once it has run; it does not repeat.
    EXPECT_FALSE(r->IsInvoking("Ping"));
}

// Three ways for a pending call to end: cancelled by name, its object destroyed, its scene
// unloaded. Each recorder takes one of them.
TEST_F(WorldTest, CancelledAndDestroyedAndUnloadedCallsNeverRun) {
    Recorder *a = nullptr, *b = nullptr, *c = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) {
        a = &MakeRecorder(w, "a");
        b = &MakeRecorder(w, "b");
        c = &MakeRecorder(w, "c");
    });
    a->Invoke(&Recorder::Ping, "Ping", 0.1f);
    a->CancelInvoke("Ping");
    b->Invoke(&Recorder::Ping, "Ping", 0.1f);
    world->Destroy(b->GetObject());
    // Goes through the registered operation name instead of a method pointer, so that kind of call
    // is covered by the unload as well.
    c->InvokeByName("Ping", 0.1f);
    world->RegisterScene("Other", [](World&, engine::Scene&) {});
    world->LoadScene("Other");
    // The delays of 0.1 s are 6 frames, so 30 frames would show any call that survived. The three
    // recorders are gone by then, and the checks read only the journal and the world's count.
    Step(30);
    EXPECT_EQ(world->PendingInvokeCount(), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.ping") + std::count(journal.begin(), journal.end(), "b.ping") +
                  std::count(journal.begin(), journal.end(), "c.ping"),
              0);
}

TEST_F(WorldTest, SequencesWaitFramesAndSecondsAndStopWhenTheObjectIsSwitchedOff) {
    Recorder* r = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) { r = &MakeRecorder(w, "a"); });
    std::vector<uint64_t> at;
    int loops = 0;
    engine::Sequence s;
    // Each step notes the frame it ran in, and the checks compare the distances between them. The
    // lambdas refer to locals of this test, which must outlive the running sequence.
    s.Then([&] { at.push_back(world->GetTime().frameCount); })
        .WaitFrame()
        .Then([&] { at.push_back(world->GetTime().frameCount); })
        .Wait(1.0f)
        .Then([&] { at.push_back(world->GetTime().frameCount); })
        .Until([&] { return ++loops == 3; })
        .Then([&] { at.push_back(world->GetTime().frameCount); });
    r->StartSequence(std::move(s));
    // The sequence needs 1 + 60 + 2 frames after its first step, so 100 leave room to spare.
    Step(100);
    ASSERT_EQ(at.size(), 4u);
    EXPECT_EQ(at[1], at[0] + 1);
    EXPECT_EQ(at[2] - at[1], 60u);
    // Three questions but two frames: the first is asked in the same frame as the step before it,
    // the other two in the frames that follow.
    EXPECT_EQ(at[3] - at[2], 2u) << "Until runs once a frame until it answers true";

    int ran = 0;
    engine::Sequence t;
    t.Wait(0.5f).Then([&] { ++ran; });
    r->StartSequence(std::move(t));
    // 10 frames are about 0.17 s, so the sequence is still in its 0.5 s wait when the object goes
    // off. The 60 frames afterwards would be enough even if the wait began anew.
    Step(10);
    r->GetObject().SetActive(false);
    r->GetObject().SetActive(true);
    Step(60);
    EXPECT_EQ(ran, 0) << "switching the object off stops its sequences for good";
}

TEST_F(WorldTest, DestroyWaitsForTheEndOfTheFrame) {
    Recorder* r = nullptr;
    Killer* k = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) {
        // Made before the victim, so it steps first and the victim is condemned while its own
        // frame step is still to come.
        k = &w.CreateObject("killer").Add<Killer>();
        r = &MakeRecorder(w, "victim");
        MakeRecorder(w, "child", &r->GetObject());
    });
    k->victim = &r->GetObject();
    Step();
    EXPECT_TRUE(k->victimAliveInFrame);
    // Looked up by name because `r` points to a destroyed component by now. The child goes with
    // its parent, although only the parent was named to Destroy.
    EXPECT_EQ(world->Find("victim"), nullptr);
    EXPECT_EQ(world->Find("child"), nullptr);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "child.destroy"), journal.end());
}

TEST_F(WorldTest, SceneChangeHappensAtFrameEndAndKeptObjectsSurvive) {
    int loads = 0;
    // Starts at the value that is not expected, so the final check for Single passes only if the
    // callback really set it.
    engine::LoadMode mode = engine::LoadMode::Additive;
    // Registered before the first scene is loaded, so it hears both loads and the count ends at 2.
    world->OnSceneLoaded([&](engine::Scene& s, engine::LoadMode m) {
        ++loads;
        mode = m;
    });
    Recorder* kept = nullptr;
    Recorder* local = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) {
        kept = &MakeRecorder(w, "kept");
        local = &MakeRecorder(w, "local");
    });
    world->KeepAlive(kept->GetObject());
    world->RegisterScene("Next", [&](World& w, engine::Scene&) { MakeRecorder(w, "next"); });
    // A full second is let pass first, so the restart of the level clock after the change can be
    // told from a clock that had barely run.
    StepSeconds(1);
    EXPECT_NEAR(world->GetTime().timeSinceLevelLoad, 1.0, 1e-3);
    world->LoadScene("Next");
    EXPECT_EQ(world->ActiveScene()->name, "Test") << "the load waits for the frame's end";
    Step();
    EXPECT_EQ(world->ActiveScene()->name, "Next");
    EXPECT_EQ(world->ActiveScene()->buildIndex, 1);
    EXPECT_NE(world->Find("kept"), nullptr);
    EXPECT_EQ(world->Find("local"), nullptr);
    EXPECT_NE(world->Find("next"), nullptr);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(mode, engine::LoadMode::Single);
    // One frame is about 0.0167 s, so the clock may have advanced by at most that one frame since
    // the load.
    EXPECT_LT(world->GetTime().timeSinceLevelLoad, 0.02);
    // A name that was not registered is turned down at once with false.
    EXPECT_FALSE(world->LoadScene("Missing"));
}

TEST_F(WorldTest, CopyingATemplateCopiesChildrenComponentsAndRemapsInnerReferences) {
    Recorder* original = nullptr;
    Object* outside = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) {
        original = &MakeRecorder(w, "template");
        Object& inner = w.CreateObject("inner", &original->GetObject());
        inner.SetLocalPosition({0, 1, 0});
        // One reference inside the copied tree and, below, one to an object outside it: the two
        // cases Remap has to tell apart.
        original->partner = &inner;
        outside = &w.CreateObject("outside");
        MakeRecorder(w, "second", &original->GetObject()).partner = outside;
        // Done inside the builder, so the template's own hooks have not run either and the
        // template stays a mere pattern.
        original->GetObject().SetActive(false);
    });
    journal.clear();
    Object& copy = world->Instantiate(original->GetObject(), {5, 0, 0}, engine::Quat::Identity());
    EXPECT_TRUE(journal.empty()) << "an inactive template gives an inactive copy";
    // Switched on before the checks, but the references were already remapped by the copying.
    copy.SetActive(true);
    auto* r = copy.Get<Recorder>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->partner, copy.FindChild("inner"));
    EXPECT_EQ(copy.FindChild("second")->Get<Recorder>()->partner, outside);
    // The copy's root stands at (5, 0, 0) and the child keeps its local offset (0, 1, 0), which
    // gives (5, 1, 0). The next check shows the template's child did not move along.
    EXPECT_EQ(copy.FindChild("inner")->Position(), (engine::Vec3{5, 1, 0}));
    EXPECT_EQ(original->GetObject().FindChild("inner")->Position(), (engine::Vec3{0, 1, 0}));
}

TEST_F(WorldTest, ObjectsWithTheSameTagShareItsIdAndCopiesKeepIt) {
    Object* a = nullptr;
    Object* b = nullptr;
    Object* plain = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) {
        a = &w.CreateObject("a");
        b = &w.CreateObject("b");
        plain = &w.CreateObject("plain");
        a->SetTag("CheckPoint");
        // Joined at run time, so the text lives at another address than the literal above. Equal
        // ids must come from equal characters, not from equal pointers.
        b->SetTag(std::string("Check") + "Point");
    });
    EXPECT_EQ(a->TagId(), b->TagId());
    EXPECT_EQ(a->TagId(), Object::TagIdOf("CheckPoint"));
    EXPECT_NE(a->TagId(), Object::TagIdOf("FinishTrigger"));
    EXPECT_EQ(plain->Tag(), "Untagged");
    EXPECT_EQ(plain->TagId(), Object::TagIdOf("Untagged"));
    Object& copy = world->Instantiate(*a, {}, engine::Quat::Identity());
    EXPECT_EQ(copy.Tag(), "CheckPoint");
    EXPECT_EQ(copy.TagId(), a->TagId());
    // Retagging changes the id with the text; the other object keeps its own.
    a->SetTag("Untagged");
    EXPECT_EQ(a->TagId(), plain->TagId());
    EXPECT_EQ(b->TagId(), Object::TagIdOf("CheckPoint"));
    // After the retagging, b and the copy both carry this tag. The answer is b, which was made
    // before the copy.
    EXPECT_EQ(world->FindWithTag("CheckPoint"), b);
}

TEST_F(WorldTest, OperationsResolveByNameWithTheirArgumentKind) {
    // Called for its effect: no Recorder exists yet in this test, and the type has to be known to
    // the registry before it is looked up by name on the next line.
    Recorder::StaticType();
    const engine::ComponentType* type = engine::TypeRegistry::Get().Find("Recorder");
    Recorder* r = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) { r = &MakeRecorder(w, "a"); });
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(r->Type().Name(), "Recorder");
    struct Case { const char* name; engine::ArgKind kind; };
    for (Case c : {Case{"Ping", engine::ArgKind::None}, Case{"SetCount", engine::ArgKind::Int},
                   Case{"Say", engine::ArgKind::Text}, Case{"Knock", engine::ArgKind::None}}) {
        const engine::Operation* op = type->Find(c.name);
        ASSERT_NE(op, nullptr) << c.name;
        EXPECT_EQ(op->arg, c.kind) << c.name;
    }
    EXPECT_EQ(type->Find("ping"), nullptr) << "names are exact";
    // Pairs an operation with the component it runs on. The operation itself belongs to the type
    // and is shared by its instances.
    engine::BoundOperation{r, type->Find("SetCount")}.Call(7);
    EXPECT_EQ(r->count, 7);
    // The result is the number of components that ran the operation, so an unknown name gives 0
    // instead of failing.
    EXPECT_EQ(r->GetObject().SendMessage("Say", std::string("hi")), 1);
    EXPECT_EQ(journal.back(), "a.say hi");
    EXPECT_EQ(r->GetObject().SendMessage("Nothing"), 0);
    EXPECT_EQ(r->GetObject().SendMessage("Knock"), 1);
    EXPECT_EQ(journal.back(), "a.knock") << "a table row runs its body on the component called";
}

// The table walks through the checks in front of an operation: the kind of argument, then
// finiteness for floats, then the range or predicate. A float is not converted for an int
// parameter: 2.0 is refused by SetLevel although 2 would be in range.
TEST_F(WorldTest, AnArgumentOutsideWhatTheOperationTakesIsRefusedWithOneErrorLine) {
    Recorder* r = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) { r = &MakeRecorder(w, "a"); });
    const engine::ComponentType& type = r->Type();
    const float inf = std::numeric_limits<float>::infinity();
    // Comparisons with NaN are false, so a test for "below the minimum or above the maximum" would
    // let it pass. That is why it gets its own message rather than the range one.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // `error` is only the beginning of the expected line, so some rows can leave out the ending
    // that others already cover.
    struct Case { const char* op; engine::Arg arg; bool runs; const char* error; };
    const Case cases[] = {
        {"SetLevel", 1, true, ""},
        {"SetLevel", 3, true, ""},
        {"SetLevel", 0, false, "Recorder.SetLevel: 0 is out of range, it takes 1..3; ignored"},
        {"SetLevel", 4, false, "Recorder.SetLevel: 4 is out of range, it takes 1..3; ignored"},
        {"SetLevel", -7, false, "Recorder.SetLevel: -7 is out of range"},
        {"SetLevel", std::numeric_limits<int>::max(), false, "Recorder.SetLevel: 2147483647 is out of range"},
        {"SetLevel", std::numeric_limits<int>::min(), false, "Recorder.SetLevel: -2147483648 is out of range"},
        {"SetLevel", 2.0f, false, "Recorder.SetLevel takes int, got 2; ignored"},
        {"SetLevel", engine::Arg{}, false, "Recorder.SetLevel takes int, got nothing; ignored"},
        {"SetSpeed", -1.0f, true, ""},
        {"SetSpeed", 0.5f, true, ""},
        {"SetSpeed", 1.5f, false, "Recorder.SetSpeed: 1.5 is out of range, it takes -1..1; ignored"},
        {"SetSpeed", -1e30f, false, "Recorder.SetSpeed: -1e+30 is out of range"},
        {"SetSpeed", nan, false, "Recorder.SetSpeed: nan is not a finite number; ignored"},
        {"SetDrift", 1e30f, true, ""},
        {"SetDrift", inf, false, "Recorder.SetDrift: inf is not a finite number; ignored"},
        {"OpenSlot", 2, true, ""},
        {"OpenSlot", 1, false, "Recorder.OpenSlot: 1 is out of range, it takes a slot that exists; ignored"},
        {"OpenSlot", 9, false, "Recorder.OpenSlot: 9 is out of range"},
        {"Ping", 3, false, "Recorder.Ping takes none, got 3; ignored"},
        {"Knock", 3, false, "Recorder.Knock takes none, got 3; ignored"},
        {"Say", true, false, "Recorder.Say takes text, got true; ignored"},
    };
    for (const Case& c : cases) {
        // The distance from the array's start is the row number, which tells apart rows that use
        // the same operation.
        SCOPED_TRACE(std::string(c.op) + " case " + std::to_string(&c - cases));
        journal.clear();
        // A new capture for each row, so the line count below belongs to this call alone.
        engine::LogCapture log;
        const engine::BoundOperation op{r, type.Find(c.op)};
        ASSERT_TRUE(op.IsValid());
        EXPECT_EQ(op.Call(c.arg), c.runs);
        EXPECT_EQ(journal.size(), c.runs ? 1u : 0u) << "a refused call does nothing";
        if (c.runs) {
            EXPECT_TRUE(log.Lines().empty());
            continue;
        }
        ASSERT_EQ(log.Lines().size(), 1u) << "one error line";
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the line begins with the expected text.
        EXPECT_EQ(log.Lines()[0].rfind(c.error, 0), 0u) << log.Lines()[0];
    }
    // The same check stands before every way in: a message by name counts only calls that ran.
    journal.clear();
    engine::LogCapture log;
    // The component does have the operation, yet the count is 0 because the call was refused. The
    // error line is what sets this apart from an unknown name.
    EXPECT_EQ(r->GetObject().SendMessage("SetLevel", 9), 0);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(log.Count("Recorder.SetLevel: 9 is out of range"), 1);
}

TEST_F(WorldTest, TransformsComposeThroughTheHierarchy) {
    Object *parent = nullptr, *child = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) {
        parent = &w.CreateObject("p");
        child = &w.CreateObject("c", parent);
    });
    parent->SetPosition({10, 0, 0});
    parent->SetRotation(engine::Quat::Euler(0, 90, 0));
    // A yaw of 90 degrees turns the parent's forward axis onto world x. The child's 2 units
    // forward therefore add to the parent's 10 along x: (12, 0, 0).
    child->SetLocalPosition({0, 0, 2});
    engine::Vec3 p = child->Position();
    EXPECT_NEAR(p.x, 12, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    // A world position has to be turned back into the parent's frame before it is stored: here it
    // becomes the local (0, 0, -10). Reading it back checks that both directions agree.
    child->SetPosition({0, 0, 0});
    engine::Vec3 back = child->Position();
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.z, 0, 1e-4);
    // The child has no rotation of its own, so it faces where its parent does. Moving it must not
    // have changed that.
    EXPECT_NEAR(child->Forward().x, 1, 1e-4);
}

TEST_F(WorldTest, TweensMoveAndCompleteInGameTime) {
    Object* o = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) { o = &w.CreateObject("o"); });
    bool done = false;
    engine::TweenDef def;
    def.duration = 1;
    def.ease = engine::Ease::Linear;
    def.onComplete = [&] { done = true; };
    world->GetTweens().MoveTo(*o, {0, 0, 10}, def);
    StepSeconds(0.5f);
    // With linear easing, half the time is half the way. The tolerance of 0.2 allows for one
    // frame, which moves the object by 10 / 60, about 0.17.
    EXPECT_NEAR(o->LocalPosition().z, 5, 0.2);
    // Brings the total to 1.1 s, past the duration, so the object must rest exactly on the target
    // and not overshoot.
    StepSeconds(0.6f);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(o->LocalPosition().z, 10);
}

TEST_F(WorldTest, AFinishedTweenStopsAtOnceWithItsObjectAtRest) {
    Object *mover = nullptr, *grower = nullptr, *puncher = nullptr;
    LoadTestScene([&](World& w, engine::Scene&) {
        mover = &w.CreateObject("mover");
        grower = &w.CreateObject("grower");
        puncher = &w.CreateObject("puncher");
    });
    engine::Tweens& tweens = world->GetTweens();
    int completions = 0;
    engine::TweenDef def;
    def.duration = 1;
    def.delay = 0.2f;
    def.onComplete = [&] { ++completions; };
    mover->SetLocalPosition({0, 0, 10});
    // A "from" tween ends at the value the object has when the tween is made, so the position has
    // to be set before this line. The scale below ends in the same way at the grower's untouched
    // scale of 1.
    const int move = tweens.MoveFrom(*mover, {0, 0, 0}, def);
    const int grow = tweens.ScaleFrom(*grower, engine::Vec3::Zero(), def);
    const int punch = tweens.PunchScale(*puncher, {1, 1, 1}, def);
    StepSeconds(0.5f);
    // At 0.5 s the delay of 0.2 s is over and 0.3 s of the movement are done, so the tweens are
    // cut off in the middle and not while still waiting.
    ASSERT_LT(mover->LocalPosition().z, 10) << "under way";
    // Puts each object at its rest value within the call; the checks that follow step no frame in
    // between.
    for (int id : {move, grow, punch}) tweens.Finish(id);
    EXPECT_EQ(mover->LocalPosition(), (engine::Vec3{0, 0, 10})) << "a move ends at its target";
    EXPECT_EQ(grower->LocalScale(), engine::Vec3::One()) << "a scale ends at its target";
    EXPECT_EQ(puncher->LocalScale(), engine::Vec3::One()) << "a punch ends where it started";
    // Reaches 2 s in all, beyond the 1.2 s at which the tweens would have ended by themselves. One
    // that was still running would move its object or call onComplete.
    StepSeconds(1.5f);
    EXPECT_EQ(mover->LocalPosition(), (engine::Vec3{0, 0, 10})) << "and nothing moves them afterwards";
    EXPECT_EQ(tweens.ActiveCount(), 0);
    EXPECT_EQ(completions, 0) << "finishing is not completing";
    // The id belongs to a tween that has already ended. Finishing it a second time has to be
    // harmless.
    tweens.Finish(move);
}

}  // namespace
