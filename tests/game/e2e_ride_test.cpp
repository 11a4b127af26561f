// Whole levels ridden through the real scenes, with the riding bot at the
// controls before each frame as in the game: it finishes level 1 and fights
// its way through level 2, both stored as completed; a crash into the edge of
// the road before the first checkpoint fails the level; a fall past a
// checkpoint puts the rider back on the road at that checkpoint and the level
// can still be finished; a counter-strike's knock leaves the bike on the road;
// the debris of every kill is at rest or switched off a few seconds later.

#include "game_fixture.h"

#include <game/combat/bike_animation.h>
#include <game/combat/bike_control.h>
#include <game/combat/dummy_player.h>
#include <game/level/autoplay.h>
#include <game/level/game_manager.h>
#include <game/level/level_timer.h>
#include <game/level/road_pooling.h>
#include <game/story/story_boards.h>

#include <engine/input.h>
#include <engine/physics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using game::BikeControl;
using game::GameManager;

class E2eRideTest : public test::GameFixture {
protected:
    // As a run of the game: the promotion shell serves the life pop-up's video.
    E2eRideTest() { BuildShell(); }
    /// Frames with the bot driving before each, until `done` or `maxSeconds`; true when done.
    bool RideUntil(const std::function<bool()>& done, float maxSeconds) {
        return StepUntil(
            [&] {
                if (done()) return true;
                bot.Update();
                return false;
            },
            maxSeconds);
    }
    bool InResults() const { return world->ActiveScene()->name == "Result"; }
    /// The level's bike while the level runs, else null.
    BikeControl* Bike() const {
        GameManager* gm = GameManager::instance;
        return gm && !InResults() ? gm->Bike_Control : nullptr;
    }
    /// Lets go of the bot and leans the bike hard right, into the edge of the road.
    void SteerIntoTheBarrier() {
        bot.Release();
        world->GetInput().acceleration.x = 1;
    }

    game::Autoplay bot{*world};
};

TEST_F(E2eRideTest, TheBotFinishesLevelOneAndTheRunIsStored) {
    // A first ride: the help panel and the story board come up and the bot reads them.
    StartLevel(1);
    ASSERT_TRUE(RideUntil([&] { return InResults(); }, 120)) << "the level ended";
    EXPECT_TRUE(GameManager::lastRun.LevelCompleted);
    EXPECT_EQ(GameManager::lastRun.SelLevel, 1);
    // Level 1 has no traffic: no kills, and a best of 0 is not rewritten.
    EXPECT_EQ(store.GetInt("Kill", -1), 0);
    EXPECT_EQ(store.GetInt("currentLevelCount1", -1), 0);
    EXPECT_FALSE(store.HasKey("maxLevelCount1"));
}

// Level 12, the busiest (21 vehicles), started first as a run would start
// it: crashed riders slide across the lanes there, and a bot that braked only
// just short of them fell before the first checkpoint. Then level 2, the
// first with riders.
TEST_F(E2eRideTest, TheBotFightsItsWayThroughLevelTwoAndTheBusiestLevel) {
    for (const int level : {12, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        StartLevel(level);
        int kills = 0, health = 0;
        ASSERT_TRUE(RideUntil(
            [&] {
                if (InResults()) return true;
                // The store takes the kills at the finish line; a rider struck
                // while the bike rolls out after it counts on screen only.
                if (GameManager::instance->LevelCompleted) return false;
                kills = GameManager::instance->KillsCount;
                health = GameManager::instance->Bike_Control->PlayerHealth;
                return false;
            },
            200));
        EXPECT_TRUE(GameManager::lastRun.LevelCompleted);
        EXPECT_GE(kills, data.levels.levels[level - 1].killTarget) << "the bot struck the riders down itself";
        EXPECT_GT(health, 0);
        const std::string n = std::to_string(level);
        EXPECT_EQ(store.GetInt("Kill", -1), kills);
        EXPECT_EQ(store.GetInt("currentLevelCount" + n, -1), kills);
        EXPECT_EQ(store.GetInt("maxLevelCount" + n, -1), kills);
    }
}

TEST_F(E2eRideTest, EveryKillsDebrisIsAtRestOrSwitchedOffAFewSecondsLater) {
    // The level goes on stepping only what still moves: a double and its
    // figure either sleep where they fell or are switched off once left behind.
    constexpr float kSettle = 6;
    StartLevel(2);
    struct Debris {
        game::DummyPlayer* dummy;
        double madeAt;
    };
    std::vector<Debris> debris;
    int checked = 0, killsSeen = 0;
    auto restingOrOff = [](game::DummyPlayer& d) {
        std::vector<engine::RigidBody*> bodies;
        d.GetObject().GetAllInChildren(bodies);
        if (d.rider) d.rider->GetAllInChildren(bodies);
        return std::all_of(bodies.begin(), bodies.end(), [](engine::RigidBody* b) {
            return !b->GetObject().ActiveInHierarchy() || b->IsSleeping() || b->isKinematic;
        });
    };
    ASSERT_TRUE(RideUntil(
        [&] {
            if (InResults()) return true;
            const double now = world->GetTime().time;
            // A kill makes its double in the frame it counts.
            if (GameManager::instance->KillsCount != killsSeen) {
                killsSeen = GameManager::instance->KillsCount;
                for (engine::Component* c : world->LiveComponents())
                    if (auto* d = dynamic_cast<game::DummyPlayer*>(c);
                        d && std::none_of(debris.begin(), debris.end(), [d](const Debris& x) { return x.dummy == d; }))
                        debris.push_back({d, now});
            }
            for (Debris& d : debris) {
                if (!d.dummy || now < d.madeAt + kSettle) continue;
                EXPECT_TRUE(restingOrOff(*d.dummy)) << "the double made at " << d.madeAt << " s";
                d.dummy = nullptr;
                ++checked;
            }
            return false;
        },
        120));
    EXPECT_GE(checked, data.levels.levels[1].killTarget - 1) << "kills checked before the level ended";
}

TEST_F(E2eRideTest, AFailureFallingDueBehindTheFinishesBoardLeavesTheLevelWonAndWaitingForTheBoard) {
    // What can still go wrong once the bike has rolled over the finish with
    // the target met: the clock runs out, or the rider falls as it rolls out.
    enum class After { ClockRunsOut, RiderFalls };
    for (After after : {After::ClockRunsOut, After::RiderFalls}) {
        SCOPED_TRACE(after == After::ClockRunsOut ? "the clock runs out" : "the rider falls");
        store.SetInt(game::StoryBoards::SeenMarkKey(3), 0);
        GameManager& gm = StartLevel(3);
        auto& boards = *dynamic_cast<game::StoryBoards*>(gm.storyBoards);
        const float finish = gm.FinishPoint->Position().z;
        ASSERT_TRUE(RideUntil([&] { return Bike() && Bike()->GetObject().Position().z > finish - 40; }, 120));
        ASSERT_GE(gm.KillsCount, data.levels.levels[2].killTarget) << "the bot met the target on its way";
        ASSERT_NE(gm.prevSavePos, 0) << "past a checkpoint: the failure would offer the life pop-up";
        // Hands off before the finish: from here on nobody presses anything.
        bot.Release();
        auto* clock = world->FindComponent<game::TimerScript>();
        ASSERT_NE(clock, nullptr);
        ASSERT_TRUE(StepUntil([&] { return gm.LevelCompleted; }, 3)) << "the bike rolls over the finish by itself";
        if (after == After::ClockRunsOut) {
            // The board holds the clock once it is up: the clock can only run
            // out in the moment between the finish and the board.
            clock->TimerTimeInSec = 0.2f;
            ASSERT_TRUE(StepUntil([&] { return clock->HasExpired(); }, 0.4f)) << "the clock runs out after the finish";
            EXPECT_FALSE(boards.IsUp(3)) << "before the board came up";
        } else {
            gm.Bike_Animation->DestroyPlayer();
        }

        StepSeconds(15);
        ASSERT_FALSE(InResults()) << "the results wait for the board";
        EXPECT_TRUE(boards.IsUp(3));
        EXPECT_FALSE(gm.SavePop->ActiveSelf()) << "no second chance offered for a level already won";
        EXPECT_EQ(world->GetTime().timeScale, 1);

        ASSERT_TRUE(StepUntil(
            [&] {
                if (InResults()) return true;
                boards.PressButton();
                return false;
            },
            20));
        EXPECT_TRUE(GameManager::lastRun.LevelCompleted);
        EXPECT_EQ(GameManager::lastRun.SelLevel, 3);
    }
}

TEST_F(E2eRideTest, ACrashIntoTheEdgeOfTheRoadBeforeTheFirstCheckpointFailsTheLevel) {
    store.SetInt("popUp", 1);
    GameManager& gm = StartLevel(1);
    ASSERT_TRUE(RideUntil([&] { return Bike() && Bike()->activeControl && Bike()->speed > 80; }, 30));
    ASSERT_EQ(gm.prevSavePos, 0) << "no checkpoint passed yet";
    BikeControl& bike = *Bike();
    SteerIntoTheBarrier();
    float widest = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
            widest = std::max(widest, std::fabs(bike.GetObject().Position().x));
            return bike.crash;
        },
        5))
        << "the rider is thrown against the barrier";
    EXPECT_LT(widest, data.extras.road.width / 2) << "the barrier kept the bike on the road";
    EXPECT_GT(bike.GetObject().Position().y, 0);
    ASSERT_TRUE(StepUntil([&] { return InResults(); }, 2)) << "the failure comes 1.5 s after the fall";
    EXPECT_FALSE(GameManager::lastRun.LevelCompleted);
    EXPECT_EQ(GameManager::lastRun.failReason, game::FailReason::CrashedBeforeCheckpoint);
    EXPECT_FALSE(store.HasKey("Kill"));
}

TEST_F(E2eRideTest, AFallPastACheckpointPutsTheRiderBackOnTheRoadAndTheLevelCanStillBeFinished) {
    store.SetInt("popUp", 1);
    GameManager& gm = StartLevel(1);
    const float checkpoint = gm.Checkpoints.at(0)->Position().z;
    ASSERT_TRUE(RideUntil([&] { return Bike() && Bike()->GetObject().Position().z > checkpoint + 150; }, 60));
    ASSERT_FLOAT_EQ(gm.prevSavePos, checkpoint);
    BikeControl& bike = *Bike();
    SteerIntoTheBarrier();
    ASSERT_TRUE(StepUntil([&] { return bike.crash; }, 5));
    const float reached = gm.prevSavePos;  // the last checkpoint before the fall
    ASSERT_GE(reached, checkpoint);

    // The life pop-up: the bot takes the video and watches it to its reward,
    // which clears the checkpoint for the next failure, and the rider is put back at the last checkpoint
    // the bike reached (the riderless bike may slide through one more).
    ASSERT_TRUE(RideUntil([&] { return !bike.crash; }, 30));
    const engine::Vec3 back = bike.GetObject().Position();
    EXPECT_EQ(gm.prevSavePos, 0);
    EXPECT_GE(back.z, reached - 1) << "not sent back to the start line";
    EXPECT_TRUE(std::any_of(gm.Checkpoints.begin(), gm.Checkpoints.end(),
                            [&](const engine::Object* c) { return std::fabs(c->Position().z - back.z) <= 1; }))
        << "back at a checkpoint, z " << back.z;
    auto* pool = world->FindComponent<game::VX_RoadPooling>();
    ASSERT_NE(pool, nullptr);
    const bool roadUnderBike = std::any_of(pool->roads.begin(), pool->roads.end(), [&](const engine::Object* road) {
        return std::fabs(road->Position().z - back.z) <= pool->roadLength[0] / 2;
    });
    EXPECT_TRUE(roadUnderBike) << "the road followed the rider back";
    float lowest = back.y;
    ASSERT_TRUE(RideUntil(
        [&] {
            if (BikeControl* b = Bike()) lowest = std::min(lowest, b->GetObject().Position().y);
            return InResults();
        },
        100));
    EXPECT_GT(lowest, 0) << "the bike rode on the road all the way";
    EXPECT_TRUE(GameManager::lastRun.LevelCompleted);
}

TEST_F(E2eRideTest, ACounterStrikeKnocksTheBikeAsideButLeavesItOnTheRoad) {
    store.SetInt("popUp", 1);
    StartLevel(1);
    ASSERT_TRUE(RideUntil([&] { return Bike() && Bike()->activeControl && Bike()->speed > 150; }, 40));
    BikeControl& bike = *Bike();
    // The bike rides out of a live rider's zone ahead of him, the rider on its left.
    const engine::Vec3 at = bike.GetObject().Position();
    engine::Object& zone = world->CreateObject("HitTrigger");
    zone.SetPosition({at.x - 3, 0, at.z - 5});
    auto& box = zone.Add<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {9, 3, 8};
    bike.OnTriggerExit(box);
    EXPECT_EQ(bike.PlayerHealth, 90);

    float fastestAcross = 0, widest = 0, lowest = at.y;
    RideUntil(
        [&] {
            if (InResults()) return true;
            const engine::Vec3 p = bike.GetObject().Position();
            fastestAcross = std::max(fastestAcross, std::fabs(bike.Body()->Velocity().x));
            widest = std::max(widest, std::fabs(p.x));
            lowest = std::min(lowest, p.y);
            return false;
        },
        3);
    EXPECT_GT(fastestAcross, 5) << "the knock is felt";
    EXPECT_LT(fastestAcross, 25) << "a jolt, not a launch";
    EXPECT_LT(widest, data.extras.road.width / 2);
    EXPECT_GT(lowest, 0);
}

}  // namespace
