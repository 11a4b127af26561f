// Interface motion: the page entrance cascade and its delays, the button
// pulse, the breathing scale and the skin choice; and the real main page
// sliding in with its pulsing play button.

#include "frontend_fixture.h"

#include <game/frontend/motion.h>

#include <engine/log.h>
#include <engine/render.h>
#include <engine/tween.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

using engine::Object;
using engine::Vec3;
using game::frontend::ButtonHighLightScript;
using game::frontend::ScaleObj;
using game::frontend::Trackstweener;

// Away from the origin and different in x and y, so a move along the wrong axis or from the wrong
// place shows in the numbers.
constexpr Vec3 kRest{10, 20, 0};

// The tolerance holds for each axis on its own, not for the distance, and the limit itself still
// counts as near.
bool Near(Vec3 a, Vec3 b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

class MotionTest : public test::FrontendFixture {
protected:
    // A switched-off page whose children are placed at kRest; `fill` sets up its entrance.
    Object& BuildPage(const std::vector<const char*>& names, const std::function<void(Trackstweener&)>& fill) {
        // Captures by reference, which works because the scene is built before this call returns;
        // the page is used right after it.
        LoadTestScene([&](engine::World& w, engine::Scene&) {
            page = &w.CreateObject("Page");
            for (const char* name : names) {
                Object& o = w.CreateObject(name, page);
                o.SetLocalPosition(kRest);
                parts[name] = &o;
            }
            // Comes after the children exist, since the callback fills the entrance lists from
            // `parts`.
            fill(page->Add<Trackstweener>());
            // Left off, so that the entrance begins when a test shows the page and its frames can
            // be counted from there.
            page->SetActive(false);
        });
        return *page;
    }

    // A page with one element in each of the tweener's entrance lists.
    void BuildPageWithOneElementPerList() {
        BuildPage({"Drop", "Left", "Pop", "Rise", "Right"}, [this](Trackstweener& t) {
            t.movefrom_obj = {parts["Drop"]};
            t.fromLeft_obj = {parts["Left"]};
            t.scalefrom_obj = {parts["Pop"]};
            t.fromDown_obj = {parts["Rise"]};
            t.fromRight_obj = {parts["Right"]};
        });
    }

    // -1 stands for "not seen": a part that did not move keeps it in `leaves`, and one that was at
    // rest in every frame keeps it in `rests`.
    struct Track { int leaves = -1; int rests = -1; };
    // Steps `frames` frames and notes, per part, the first frame it is away
    // from where the entrance put it and the frame from which it stays at rest.
    std::map<std::string, Track> Watch(int frames, const std::map<std::string, std::function<Vec3()>>& reading,
                                       const std::map<std::string, Vec3>& rest) {
        std::map<std::string, Vec3> start;
        // Read before the first step, so these are the places the entrance has put the parts in,
        // not their resting places.
        for (auto& [name, read] : reading) start[name] = read();
        std::map<std::string, Track> out;
        for (int frame = 1; frame <= frames; ++frame) {
            Step();
            for (auto& [name, read] : reading) {
                Track& t = out[name];
                const Vec3 v = read();
                if (t.leaves < 0 && !Near(v, start[name], 1e-3f)) t.leaves = frame;
                // Overwritten on every frame away from rest, so it ends as the frame after the
                // last such one: a part last seen away on frame 35 rests from 36. A part that does
                // not settle ends with `frames` + 1, which the timing check then rejects.
                if (!Near(v, rest.at(name), 1e-4f)) t.rests = frame + 1;
            }
        }
        return out;
    }
    std::function<Vec3()> PositionOf(const char* name) {
        // Looks the object up once, so the page must have been built before. The returned function
        // reads the live position each time it is called.
        Object* o = parts[name];
        return [o] { return o->LocalPosition(); };
    }
    std::function<Vec3()> ScaleOf(const char* name) {
        Object* o = parts[name];
        return [o] { return o->LocalScale(); };
    }
    // Frame numbers at 60 frames a second: motion starts the frame after the
    // delay and ends half a second later.
    static void ExpectTiming(const Track& t, float delay) {
        // Rounded, because a delay such as 0.7f times 60 may land just under a whole number. A
        // delay of 0.3 s gives 18, so the part leaves on frame 19 and rests from frame 48, each
        // give or take one.
        const int start = static_cast<int>(std::lround(delay * 60));
        EXPECT_NEAR(t.leaves, start + 1, 1) << "delay " << delay;
        EXPECT_NEAR(t.rests, start + 30, 1) << "lasting 0.5 s after a delay of " << delay;
    }

    Object* page = nullptr;
    std::map<std::string, Object*> parts;
};

// ---- page entrance ------------------------------------------------------------------------

TEST_F(MotionTest, OneElementPerListEntersFromItsSideOnItsOwnDelay) {
    BuildPageWithOneElementPerList();
    page->SetActive(true);
    // Read before any step, so showing the page already moves the parts out. The default offset is
    // 500: the drop starts at 20 + 500 = 520, the left slide at 10 - 500 = -490, the rise at 20 -
    // 500 = -480. The right slide starts 1000 away, at 1010.
    EXPECT_EQ(parts["Drop"]->LocalPosition(), (Vec3{10, 520, 0}));
    EXPECT_EQ(parts["Left"]->LocalPosition(), (Vec3{-490, 20, 0}));
    EXPECT_EQ(parts["Pop"]->LocalScale(), Vec3::Zero());
    EXPECT_EQ(parts["Rise"]->LocalPosition(), (Vec3{10, -480, 0}));
    EXPECT_EQ(parts["Right"]->LocalPosition(), (Vec3{1010, 20, 0}));

    // The last part to arrive waits 0.5 s and moves for 0.5 s, so it is home by frame 60; 70
    // frames leave room to see it stay.
    auto tracks = Watch(70,
                        {{"Drop", PositionOf("Drop")},
                         {"Left", PositionOf("Left")},
                         {"Pop", ScaleOf("Pop")},
                         {"Rise", PositionOf("Rise")},
                         {"Right", PositionOf("Right")}},
                        {{"Drop", kRest}, {"Left", kRest}, {"Pop", Vec3::One()}, {"Rise", kRest}, {"Right", kRest}});
    const std::pair<const char*, float> delays[] = {
        {"Drop", 0.1f}, {"Left", 0.2f}, {"Pop", 0.3f}, {"Rise", 0.0f}, {"Right", 0.5f}};
    for (auto [name, delay] : delays) {
        SCOPED_TRACE(name);
        ExpectTiming(tracks[name], delay);
    }
}

TEST_F(MotionTest, CountersRunOnThroughEveryListAndEmptySlotsLeaveGaps) {
    BuildPage({"Drop1", "Drop2", "Left1", "Pop1", "Pop2", "Right1", "Right2"}, [this](Trackstweener& t) {
        // The empty slot in the middle stands for a list entry with no object. It must be passed
        // over without a failure and still use up its turn.
        t.movefrom_obj = {parts["Drop1"], nullptr, parts["Drop2"]};
        t.fromLeft_obj = {parts["Left1"]};
        t.scalefrom_obj = {parts["Pop1"], parts["Pop2"]};
        t.fromRight_obj = {nullptr, parts["Right1"], parts["Right2"]};
    });
    page->SetActive(true);
    std::map<std::string, std::function<Vec3()>> reading;
    std::map<std::string, Vec3> rest;
    for (const char* name : {"Drop1", "Drop2", "Left1", "Right1", "Right2"}) {
        reading[name] = PositionOf(name);
        rest[name] = kRest;
    }
    for (const char* name : {"Pop1", "Pop2"}) {
        reading[name] = ScaleOf(name);
        rest[name] = Vec3::One();
    }
    auto tracks = Watch(90, reading, rest);
    // Drops and left slides share one run in steps of 0.1 s: 0.1, a gap at 0.2 for the empty slot,
    // 0.3, then 0.4 for the left slide. The pops begin at 0.3 whatever the length of the drop
    // list. The right slides stand 0.2 s apart, so 0.7 and 0.9 leave 0.5 to the empty first slot.
    const std::pair<const char*, float> delays[] = {{"Drop1", 0.1f}, {"Drop2", 0.3f}, {"Left1", 0.4f}, {"Pop1", 0.3f},
                                                    {"Pop2", 0.4f},  {"Right1", 0.7f}, {"Right2", 0.9f}};
    for (auto [name, delay] : delays) {
        SCOPED_TRACE(name);
        ExpectTiming(tracks[name], delay);
    }
}

TEST_F(MotionTest, TheOffsetMovesDropsAndRisesButTheRightSlideIsAlwaysAThousand) {
    BuildPage({"Drop", "Rise", "Right"}, [this](Trackstweener& t) {
        // Set before the page is shown, as the offset is used at that moment. It gives 20 + 200 =
        // 220 for the drop and 20 - 200 = -180 for the rise.
        t.val = 200;
        t.movefrom_obj = {parts["Drop"]};
        t.fromDown_obj = {parts["Rise"]};
        t.fromRight_obj = {parts["Right"]};
    });
    // The rises are logged while the page is being shown, so the capture has to be open before
    // that.
    engine::LogCapture log;
    page->SetActive(true);
    EXPECT_EQ(parts["Drop"]->LocalPosition(), (Vec3{10, 220, 0}));
    EXPECT_EQ(parts["Rise"]->LocalPosition(), (Vec3{10, -180, 0}));
    EXPECT_EQ(parts["Right"]->LocalPosition(), (Vec3{1010, 20, 0}));
    EXPECT_TRUE(log.Contains("Rise :a: (10.0, 20.0, 0.0)")) << "each rise is logged with its resting place";
}

TEST_F(MotionTest, TheEntranceReplaysEveryTimeThePageIsShown) {
    BuildPage({"Drop"}, [this](Trackstweener& t) { t.movefrom_obj = {parts["Drop"]}; });
    page->SetActive(true);
    StepSeconds(1);
    ASSERT_TRUE(Near(parts["Drop"]->LocalPosition(), kRest, 1e-4f));
    page->SetActive(false);
    // Off and on again without a frame in between: the replay hangs on the page being shown, not
    // on time passing.
    page->SetActive(true);
    EXPECT_TRUE(Near(parts["Drop"]->LocalPosition(), Vec3{10, 520, 0}, 1e-3f));
    StepSeconds(1);
    EXPECT_TRUE(Near(parts["Drop"]->LocalPosition(), kRest, 1e-4f));
}

TEST_F(MotionTest, APageHiddenMidEntranceComesBackToItsRestPlaces) {
    BuildPageWithOneElementPerList();
    // Hidden and shown again at several moments of the entrance, the last at its very start.
    for (float shownFor : {0.45f, 0.1f, 0.7f, 0.0f}) {
        // The moments catch the parts in different states. At 0.45 s the right slide is still
        // waiting while the others move; at 0.1 s only the rise is under way; at 0.7 s the rise
        // and the drop have arrived; at 0 s no frame has run at all.
        SCOPED_TRACE(shownFor);
        page->SetActive(true);
        StepSeconds(shownFor);
        // Hiding has to put the parts back within this call, for the checks that follow come
        // before any step.
        page->SetActive(false);
        for (const char* name : {"Drop", "Left", "Rise", "Right"})
            EXPECT_TRUE(Near(parts[name]->LocalPosition(), kRest, 1e-5f)) << name << " at rest once hidden";
        EXPECT_EQ(parts["Pop"]->LocalScale(), Vec3::One());
        StepSeconds(0.3f);
        EXPECT_TRUE(Near(parts["Left"]->LocalPosition(), kRest, 1e-5f)) << "a hidden page does not move";
        // Hiding must also end the moves that were still waiting for their delay, or they would
        // start on a page that is off.
        EXPECT_EQ(world->GetTweens().ActiveCount(), 0);
    }
    page->SetActive(true);
    EXPECT_TRUE(Near(parts["Left"]->LocalPosition(), Vec3{-490, 20, 0}, 1e-3f)) << "the entrance starts afresh";
    StepSeconds(1.5f);
    for (const char* name : {"Drop", "Left", "Rise", "Right"})
        EXPECT_TRUE(Near(parts[name]->LocalPosition(), kRest, 1e-4f)) << name;
    EXPECT_TRUE(Near(parts["Pop"]->LocalScale(), Vec3::One(), 1e-4f));
}

// ---- pulse, breathing, skin ------------------------------------------------------------------

TEST_F(MotionTest, AButtonAtRestPulsesForEverAfterItsWaitAndStopsWhenSwitchedOff) {
    // Two buttons differ only in their scale when they start: one at full size, the other at 1.2,
    // which counts as not at rest.
    Object *button = nullptr, *scaled = nullptr;
    LoadTestScene([&](engine::World& w, engine::Scene&) {
        button = &w.CreateObject("Button");
        button->Add<ButtonHighLightScript>();
        scaled = &w.CreateObject("Scaled");
        scaled->SetLocalScale({1.2f, 1.2f, 1.2f});
        scaled->Add<ButtonHighLightScript>();
    });
    StepSeconds(1.95f);
    EXPECT_EQ(button->LocalScale(), Vec3::One()) << "still waiting";
    float widest = 0;
    for (int frame = 0; frame < 150; ++frame) {
        Step();
        // The pulse swings to both sides of 1, so the distance is taken without its sign. The peak
        // over 150 frames, 2.5 s, is what the limits below are held against.
        widest = std::max(widest, std::fabs(button->LocalScale().x - 1));
    }
    EXPECT_GT(widest, 0.02f) << "the pulse pushes the scale out";
    EXPECT_LE(widest, 0.1f + 1e-4f) << "by at most changeAmount";
    EXPECT_TRUE(world->GetTweens().IsTweening(*button)) << "four punches later it still pulses";
    EXPECT_EQ(scaled->LocalScale(), (Vec3{1.2f, 1.2f, 1.2f})) << "a button not at rest never pulses";
    EXPECT_FALSE(world->GetTweens().IsTweening(*scaled));

    // Switched off in the middle of a pulse, so the scale must be put back to exactly 1 by the
    // switch itself.
    button->SetActive(false);
    EXPECT_EQ(button->LocalScale(), Vec3::One());
    EXPECT_FALSE(world->GetTweens().IsTweening(*button));
}

TEST_F(MotionTest, BreathingSweepsBetweenNinetyPercentAndFullSizeOrGrowsOnceWithoutALoop) {
    Object *looped = nullptr, *once = nullptr;
    LoadTestScene([&](engine::World& w, engine::Scene&) {
        looped = &w.CreateObject("Looped");
        looped->Add<ScaleObj>();
        once = &w.CreateObject("Once");
        // Set straight after adding, before the first step starts the motion. The other object
        // keeps the default, which loops.
        once->Add<ScaleObj>()._looptype = engine::LoopKind::None;
    });
    Step();
    // One frame into a sweep of 1 s from 0.9 to 1 the scale is about 0.902, inside the tolerance.
    EXPECT_TRUE(Near(looped->LocalScale(), {0.9f, 0.9f, 1}, 0.01f)) << "z keeps its own scale";
    StepSeconds(1);
    EXPECT_TRUE(Near(looped->LocalScale(), Vec3::One(), 0.01f));
    EXPECT_TRUE(Near(once->LocalScale(), Vec3::One(), 0.01f));
    // Half of the way back takes 0.05 off again, so the looped object stands at 0.95; after
    // another half second it is back at 0.9, and a full breath takes 2 s.
    StepSeconds(0.5f);
    EXPECT_TRUE(Near(looped->LocalScale(), {0.95f, 0.95f, 1}, 0.01f)) << "on its way back, linearly";
    EXPECT_TRUE(Near(once->LocalScale(), Vec3::One(), 1e-5f)) << "grown once and stopped";
    EXPECT_FALSE(world->GetTweens().IsTweening(*once));
    StepSeconds(0.5f);
    EXPECT_TRUE(Near(looped->LocalScale(), {0.9f, 0.9f, 1}, 0.01f));
    EXPECT_TRUE(world->GetTweens().IsTweening(*looped));
}

TEST_F(MotionTest, TheSkinIsPutOnTheCharacterWhenItStarts) {
    engine::MeshRenderer* renderer = nullptr;
    LoadTestScene([&](engine::World& w, engine::Scene&) {
        Object& rider = w.CreateObject("Rider");
        renderer = &rider.Add<engine::MeshRenderer>();
        auto& skin = rider.Add<game::frontend::TextureTest>();
        // Both fields are filled after the component was added, so the texture can only be put on
        // in the start, which the step below brings about.
        skin.charText = "rider_skin_3";
        skin.skinMat = renderer;
    });
    Step();
    EXPECT_EQ(renderer->texture, "rider_skin_3");
}

// ---- on the real main page ---------------------------------------------------------------------

TEST_F(MotionTest, TheMainPageSlidesInAndItsPlayButtonPulses) {
    OpenMenu();
    Object& play = Find(Page(0), "PlayButton");
    // The menu has been opened but the button's delay is still running, so it stands the full
    // default offset of 500 to the left of its place at zero.
    EXPECT_TRUE(Near(play.LocalPosition(), Vec3{-500, 0, 0}, 1e-3f)) << "waiting left of its place";
    StepSeconds(1);
    EXPECT_TRUE(Near(play.LocalPosition(), Vec3::Zero(), 1e-4f));
    EXPECT_EQ(play.LocalScale(), Vec3::One());
    // Together with the second before it this makes 2.2 s, more than the wait of about 2 s that a
    // button at rest keeps before its first pulse.
    StepSeconds(1.2f);
    EXPECT_TRUE(world->GetTweens().IsTweening(play)) << "the play button pulses";
}

TEST_F(MotionTest, TheMainPageLeftForSettingsAndBackQuicklyEndsWhereItBelongs) {
    OpenMenu();
    // Lets the first entrance finish, so that the places noted below are the resting ones.
    StepSeconds(2);
    auto& entrance = *Page(0).Get<Trackstweener>();
    std::vector<Object*> elements;
    // Goes through all five entrance lists of the real page and leaves out empty slots, which the
    // lists may hold.
    for (auto* list : {&entrance.movefrom_obj, &entrance.fromLeft_obj, &entrance.scalefrom_obj,
                       &entrance.fromDown_obj, &entrance.fromRight_obj})
        for (Object* o : *list)
            if (o) elements.push_back(o);
    // Keeps the test from passing on an almost empty page, where the comparison at the end would
    // have little or nothing to check.
    ASSERT_GE(elements.size(), 10u);
    std::vector<Vec3> rest;
    for (Object* o : elements) rest.push_back(o->LocalPosition());

    // The player bounces through the settings page while the main page is still coming in.
    for (int bounce = 0; bounce < 3; ++bounce) {
        ASSERT_TRUE(Click(Page(0), "SettingsButton"));
        // Three frames on each page, far less than the half second a single move takes, so the
        // main page is left again in mid-entrance on the later rounds.
        StepSeconds(0.05f);
        ASSERT_TRUE(Click(Page(4), "BackButton"));
        StepSeconds(0.05f);
    }
    StepSeconds(2);
    for (size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(elements[i]->Name());
        // Three cut-off entrances must not add up: each element is compared with the place noted
        // before the first bounce, so even a small shift per round would show.
        EXPECT_TRUE(Near(elements[i]->LocalPosition(), rest[i], 1e-3f));
    }
    // The pop-ups grow back to full size, not to the size they had when the page was left.
    for (Object* o : entrance.scalefrom_obj) EXPECT_TRUE(Near(o->LocalScale(), Vec3::One(), 1e-3f)) << o->Name();
}

}  // namespace
