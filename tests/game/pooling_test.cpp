// The traffic pool: every copy made once per level, members placed again
// when out of range of the camera, placements in the placement lane that
// give up on an overlap, and the boss placed once with its listed health.

#include "combat_scene.h"

#include <game/combat/enemy_pooling.h>
#include <game/level/autoplay.h>
#include <game/level/hud_presenter.h>
#include <game/scenes/scenes.h>

#include <engine/ui.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numeric>

namespace {

using engine::Object;
using engine::Vec3;
using engine::World;
using game::EnemyPooling;
using game::VX_TrafficCar;
using test::VehicleSpec;

// The order of the entries decides the indices in the pool: with three cars and then two bikes,
// members 0 to 2 are cars and 3 and 4 are bikes. Tests pick members by index, so reordering a spec
// changes which vehicle they handle.
struct PoolSpec {
    /// Templates of the pool, in order, with their counts.
    std::vector<std::pair<VehicleSpec, int>> entries;
    // Becomes the pool's randomSeed. Tests of random ranges load the pool once for each of several
    // seeds, so that a range does not hold by the luck of one sequence.
    uint32_t seed = 1;
};

// Each test calls LoadPool before it touches `pool`, which is null until then. LoadPool may be
// called again within a test; it loads a new level and points `pool` at the new one, so member
// pointers kept from the earlier level must not be used afterwards.
class PoolingTest : public test::CombatSceneFixture {
protected:
    /// A level (non-boss unless `def` says so) whose traffic pool is made of
    /// `spec`; the camera stands still at z = 0, the templates at x = 5.
    void LoadPool(PoolSpec spec, test::MiniLevelDef def = {}) {
        // The spec is kept in the fixture because the callback below reads it through `this`, so
        // it has to be stored before the level is loaded.
        spec_ = std::move(spec);
        def.followCamera = false;
        // Replaces whatever `extra` the caller's definition carried, just as followCamera is
        // overwritten above. The callback reads the level number from the fixture's def_, since
        // the parameter itself is given away to LoadMiniLevel.
        def.extra = [this](World& w, game::GameManager& gm) {
            Object& laneRoot = w.CreateObject("Lanes");
            std::vector<Object*> lanes;
            // Lanes are numbered by their order here: 0 at x -6, 1 at -2, 2 at 2 and 3 at 6. The
            // tests expect placements in lane 1, hence the many checks for x == -2.
            for (float x : {-6.0f, -2.0f, 2.0f, 6.0f}) {
                Object& lane = w.CreateObject("Lane", &laneRoot);
                lane.SetPosition({x, 0, 0});
                lanes.push_back(&lane);
            }
            Object& templates = w.CreateObject("Templates");
            // Templates hang under a switched-off parent, so they stay out of the traffic while
            // the pool copies them.
            templates.SetActive(false);
            Object& poolObject = w.CreateObject("TrafficPooling");
            // The pool stays off while its lanes, seed and entries are filled in, so that it does
            // not start with an empty list.
            poolObject.SetActive(false);
            auto& p = poolObject.Add<EnemyPooling>();
            p.lines = lanes;
            p.randomSeed = spec_.seed;
            // Each template is built under the inactive parent and listed with its count, in the
            // order of the spec.
            for (const auto& [vehicle, count] : spec_.entries)
                p.trafficCars.push_back({&test::TrafficVehicle(w, vehicle, &templates).GetObject(), count});
            gm.TrafficPoolingObj = &poolObject;
            gm.TrafficPoolInLvls = {def_.level};
        };
        LoadMiniLevel(std::move(def));
        pool = gm->TrafficPoolingObj->Get<EnemyPooling>();
        // One frame passes before the test looks, so what it sees is the pool after its first
        // update.
        Step();
    }
    // x = 5 is not the middle of any lane, so a member still at 5 has never been placed, while a
    // placed one is at -2. Several tests tell the two apart by this alone. `length` is the size
    // along z, the driving direction.
    static VehicleSpec Car(float length = 4) { return {.position = {5, 0, 0}, .bodySize = {2, 1, length}}; }
    // The height of 0.5 matters to the boss test, which expects the boss 0.1 lower, at 0.4.
    static VehicleSpec Bike() { return {.position = {5, 0.5f, 0}, .bodySize = {0.5f, 1, 1.9f}, .bike = true}; }

    /// Switches every member off but `keep`.
    void OnlyActive(VX_TrafficCar* keep) {
        // With nullptr no member matches, so the whole pool is switched off.
        for (VX_TrafficCar* m : pool->_trafficCars) m->GetObject().SetActive(m == keep);
    }
    // Compares with the nearest whole number with a tolerance of 0.001, so 250.0004 passes and
    // 250.4 does not.
    static bool Whole(float f) { return std::fabs(f - std::round(f)) < 1e-3f; }

    PoolSpec spec_;
    EnemyPooling* pool = nullptr;
};

// ---- creation --------------------------------------------------------------------------------

TEST_F(PoolingTest, EveryCopyIsMadeOnceWhenTheLevelStarts) {
    LoadPool({{{Car(), 3}, {Bike(), 2}}});
    ASSERT_EQ(pool->_trafficCars.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        // Cars carry this name too, so only isBike on the next line tells the kinds apart.
        EXPECT_EQ(pool->_trafficCars[i]->GetObject().Name(), "TrafficBike");
        EXPECT_EQ(pool->_trafficCars[i]->isBike, i >= 3) << "in the order of the entries";
        EXPECT_EQ(pool->_trafficCars[i]->GetObject().Parent(), nullptr);
    }
    // Sixty frames and a switch off and on give the pool every chance to make its copies a second
    // time.
    Step(60);
    gm->TrafficPoolingObj->SetActive(false);
    gm->TrafficPoolingObj->SetActive(true);
    Step(10);
    EXPECT_EQ(pool->_trafficCars.size(), 5u) << "nothing more is made later, nor when the pool is switched on again";

    // Counts the vehicles living in the world, not those in the pool's list, so a copy made but
    // never listed would show up here. Three cars, two bikes and their two templates make 7.
    int vehicles = 0;
    for (engine::Component* c : world->LiveComponents()) vehicles += dynamic_cast<VX_TrafficCar*>(c) ? 1 : 0;
    EXPECT_EQ(vehicles, 5 + 2) << "the copies and the two templates";

    LoadPool({{{Car(), 3}, {Bike(), 2}}});
    EXPECT_EQ(pool->_trafficCars.size(), 5u) << "a level opened again makes a fresh pool of the same size";
}

TEST_F(PoolingTest, CopiesNearTheCameraWaitSwitchedOffCopiesFarAheadArePlacedAtOnce) {
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        LoadPool({{{Car(), 12}}, seed});
        int waiting = 0, placed = 0;
        for (VX_TrafficCar* m : pool->_trafficCars) {
            const Vec3 p = m->GetObject().Position();
            // Still at the template's x, so this copy has not been placed. It must be off and no
            // more than 200 ahead, because beyond that the first update would have moved it into
            // the lane.
            if (p.x == 5) {
                ++waiting;
                EXPECT_FALSE(m->GetObject().ActiveSelf());
                EXPECT_LE(p.z, 200) << "copies more than 200 ahead do not wait";
                EXPECT_GE(p.z, 0);
            } else {
                ++placed;
                EXPECT_EQ(p.x, -2);
            }
        }
        // Each member lands in exactly one of the two counts, so their sum is the size of the
        // pool.
        EXPECT_EQ(waiting + placed, 12);
    }
}

// ---- placement -------------------------------------------------------------------------------

TEST_F(PoolingTest, AMemberIsPlacedAgainOnlyBeyondAHundredBehindOrTwoHundredAhead) {
    // Both limits are exclusive: at -100 and at 200 a member stays, at -100.01 and at 200.01 it is
    // placed again. The remaining cases lie well inside and well outside.
    struct Case { float z; bool placed; };
    for (Case c : {Case{-100, false}, Case{-100.01f, true}, Case{200, false}, Case{200.01f, true}, Case{50, false},
                   Case{-400, true}}) {
        SCOPED_TRACE(testing::Message() << "member at z " << c.z << ", camera at 0");
        LoadPool({{{Car(), 2}}});
        VX_TrafficCar& m = *pool->_trafficCars[0];
        OnlyActive(&m);
        // The second copy is put back within range and is off, so it is neither placed itself nor
        // in the way of the first.
        pool->_trafficCars[1]->GetObject().SetPosition({5, 0, 0});
        m.GetObject().SetPosition({5, 0, c.z});
        // Called directly instead of stepping a frame, so the vehicle cannot drive on and cross a
        // limit it was put exactly on.
        pool->AnimateTraffic();
        EXPECT_EQ(m.GetObject().Position().x == -2, c.placed);
    }
}

TEST_F(PoolingTest, EveryPlacementIsInTheLaneAWholeHundredToThreeNinetyNineAhead) {
    LoadPool({{{Car(), 1}}});
    VX_TrafficCar& m = *pool->_trafficCars[0];
    // Both start far outside the possible range, so the first placement replaces both.
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 300; ++i) {
        // Every round first spoils what a placement has to restore: the object is off, turned by
        // 20 degrees and immobilized. Without this the checks on activity, rotation and
        // `immobilized` would pass even if ReAlignTraffic left them alone.
        m.GetObject().SetActive(false);
        m.GetObject().SetRotation(engine::Quat::Euler(0, 20, 0));
        m.immobilized = true;
        pool->ReAlignTraffic(m);
        const Vec3 p = m.GetObject().Position();
        ASSERT_TRUE(m.GetObject().ActiveSelf());
        ASSERT_EQ(p.x, -2);
        ASSERT_EQ(p.y, 0) << "its own height";
        ASSERT_TRUE(Whole(p.z)) << p.z;
        ASSERT_GE(p.z, 100);
        ASSERT_LE(p.z, 399);
        ASSERT_EQ(m.GetObject().Rotation(), engine::Quat::Identity());
        ASSERT_EQ(m.currentLine, 1);
        ASSERT_FALSE(m.immobilized) << "the placement resets the vehicle";
        lowest = std::min(lowest, p.z);
        highest = std::max(highest, p.z);
    }
    // Shows that the draws fill the range and do not crowd in its middle. If the 300 values are
    // equally likely, 300 draws miss all of 100 to 119 with a chance of (280/300)^300, about one
    // in a billion.
    EXPECT_LT(lowest, 120);
    EXPECT_GT(highest, 380);
}

TEST_F(PoolingTest, PlacedCarsHeadForEveryLaneRidersStayInThePlacementLane) {
    LoadPool({{{Car(), 1}, {Bike(), 1}}});
    VX_TrafficCar& car = *pool->_trafficCars[0];
    VX_TrafficCar& rider = *pool->_trafficCars[1];
    std::vector<int> wanted(4, 0);
    for (int i = 0; i < 200; ++i) {
        // Both vehicles start every round switched off, so each placement begins from the same
        // state.
        OnlyActive(nullptr);
        pool->ReAlignTraffic(car);
        ASSERT_EQ(car.currentLine, 1) << "placed in the placement lane";
        ASSERT_GE(car.wantedLine, 0);
        ASSERT_LT(car.wantedLine, 4);
        ++wanted[static_cast<size_t>(car.wantedLine)];
        pool->ReAlignTraffic(rider);
        // -1 stands for no lane to head for, so a rider keeps to the lane it was placed in.
        ASSERT_EQ(rider.wantedLine, -1);
    }
    // 200 placements over four lanes give about 50 each if the choice is even; asking for more
    // than 25 leaves room for chance but catches a lane that is hardly ever chosen.
    for (int lane = 0; lane < 4; ++lane) EXPECT_GT(wanted[static_cast<size_t>(lane)], 25) << "lane " << lane;
}

TEST_F(PoolingTest, APlacedCarChangesLaneByLaneIntoItsWantedLane) {
    LoadPool({{{Car(), 1}}});
    VX_TrafficCar& car = *pool->_trafficCars[0];
    OnlyActive(&car);
    pool->ReAlignTraffic(car);
    // The camera stands still: the pool would place the car again once it
    // drives 200 ahead, so it stands aside and only the car's driving is seen.
    gm->TrafficPoolingObj->SetActive(false);
    // From lane 1 the way to lane 3 leads through lane 2, which the next check has to see before
    // the car arrives.
    car.HeadForLine(3);
    EXPECT_TRUE(StepUntil([&] { return car.currentLine == 2; }, 10)) << "one lane at a time";
    // The x position is compared only after changingLines is back at Straight, because a car still
    // changing need not have reached the middle of its lane. Lanes are 4 apart, so a tolerance of
    // 0.6 cannot take one for its neighbour.
    EXPECT_TRUE(StepUntil([&] { return car.currentLine == 3 && car.changingLines == game::ChangingLines::Straight; }, 10));
    EXPECT_NEAR(car.GetObject().Position().x, 6, 0.6f);
    // Three lanes to cross this time, hence the larger limit of 20.
    car.HeadForLine(0);
    EXPECT_TRUE(StepUntil([&] { return car.currentLine == 0 && car.changingLines == game::ChangingLines::Straight; }, 20));
    EXPECT_NEAR(car.GetObject().Position().x, -6, 0.6f);
    // A lane that is not there leaves the car where it is.
    for (int lane : {-1, 4, 1000}) {
        // -1 is below the first index, 4 is one past the last and 1000 is far out. Each has to
        // leave wantedLine at -1 instead of storing a lane that would later index past the list.
        car.HeadForLine(lane);
        EXPECT_EQ(car.wantedLine, -1) << lane;
    }
    Step(60);
    EXPECT_EQ(car.currentLine, 0);
}

TEST_F(PoolingTest, APlacementOntoAnotherVehiclesFrontVolumeIsAbandoned) {
    // A vehicle 100 long: its front volume covers the whole placement range.
    LoadPool({{{Car(100), 1}, {Car(), 1}}});
    VX_TrafficCar& longOne = *pool->_trafficCars[0];
    VX_TrafficCar& car = *pool->_trafficCars[1];
    // The obstacle has to be active, since members that are off do not count as being in the way.
    OnlyActive(&longOne);
    longOne.GetObject().SetPosition({-2, 0, 150});
    pool->ReAlignTraffic(car);
    EXPECT_FALSE(car.GetObject().ActiveSelf()) << "switched off, to be placed again later";
    // The car asked about is itself off here and still gets an answer: being off excludes a member
    // only as an obstacle, not as the one that is checked.
    EXPECT_TRUE(pool->CheckIfClipping(car.triggerCollider));

    longOne.GetObject().SetActive(false);
    EXPECT_FALSE(pool->CheckIfClipping(car.triggerCollider)) << "switched-off members are left out";
    pool->ReAlignTraffic(car);
    EXPECT_TRUE(car.GetObject().ActiveSelf());
    // The car is now active and so among the possible obstacles. If its own volume were not
    // skipped, it would overlap itself and no car could ever be placed.
    EXPECT_FALSE(pool->CheckIfClipping(car.triggerCollider)) << "its own volume does not count";
    EXPECT_FALSE(pool->CheckIfClipping(nullptr)) << "a bike has no volume to check";
}

TEST_F(PoolingTest, BikesAreNeverReportedAsClipping) {
    LoadPool({{{Bike(), 3}}});
    // All three stand on the same spot, so any overlap check between them would have to hit.
    // Having no front volume, each is placed and stays on.
    for (VX_TrafficCar* m : pool->_trafficCars) m->GetObject().SetPosition({-2, 0.5f, 150});
    for (VX_TrafficCar* m : pool->_trafficCars) {
        pool->ReAlignTraffic(*m);
        EXPECT_TRUE(m->GetObject().ActiveSelf());
    }
}

// ---- the boss ------------------------------------------------------------------------------------

TEST_F(PoolingTest, TheBossIsPlacedOnceTenToFourteenAheadWithTheHealthListedForTheLevel) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Level 3 is the second entry of bossLevels, so its health is the second of bossHealth,
        // 17. A health of 9 would mean the lists were read at the wrong index.
        LoadPool({{{Bike(), 2}, {Car(), 4}}, seed},
                 {.level = 3, .targets = {0, 0, 0}, .bossLevels = {2, 3}, .bossHealth = {9, 17}});
        ASSERT_EQ(pool->_trafficCars.size(), 2u) << "only the first entry is made in a boss level";
        VX_TrafficCar& boss = *pool->_trafficCars[0];
        const Vec3 p = boss.GetObject().Position();
        EXPECT_TRUE(boss.GetObject().ActiveSelf());
        EXPECT_EQ(p.x, -2);
        EXPECT_FLOAT_EQ(p.y, 0.4f) << "0.1 below the template";
        EXPECT_TRUE(Whole(p.z));
        EXPECT_GE(p.z, 10);
        EXPECT_LE(p.z, 14);
        // The listed health goes to both copies, including the one that is never switched on.
        for (VX_TrafficCar* m : pool->_trafficCars) {
            EXPECT_EQ(m->Health, 17);
            EXPECT_FLOAT_EQ(m->DefaultHealth, 17);
        }
        EXPECT_FALSE(pool->_trafficCars[1]->GetObject().ActiveSelf());

        // Later frames leave it where it is: the player stands, so the boss holds its speed at 0.
        boss.GetObject().SetPosition({-2, 0.4f, 400});
        // 400 is beyond the 200 at which ordinary traffic is placed again, so thirty frames would
        // be enough for the pool to move the boss if it were treated like the rest.
        Step(30);
        EXPECT_NEAR(boss.GetObject().Position().z, 400, 0.5f) << "nothing places the boss again";
        EXPECT_FALSE(pool->_trafficCars[1]->GetObject().ActiveSelf());
    }
}

// ---- the whole game scene --------------------------------------------------------------------------

class PoolingGameSceneTest : public test::SceneFixture {
protected:
    // The scenes are built from the same loaded data that the tests take their expected values
    // from, so a change to the assets moves both sides together.
    PoolingGameSceneTest() : data(game::LoadGameData(game::DefaultAssetDir())) {
        game::RegisterGameTypes();
        game::RegisterScenes(*world, data);
    }
    // The level number has to be in the store before the scene is built. LoadScene only asks for
    // the change, ApplyPendingSceneChange carries it out, and two frames then let the new scene
    // start. The returned manager belongs to that scene, so take a new one after each call.
    game::GameManager& StartLevel(int level) {
        store.SetInt("SelectedLevel", level);
        world->LoadScene("Game");
        world->ApplyPendingSceneChange();
        Step(2);
        return *game::GameManager::instance;
    }
    EnemyPooling* Pool(game::GameManager& gm) { return gm.TrafficPoolingObj->Get<EnemyPooling>(); }
    game::GameData data;
};

TEST_F(PoolingGameSceneTest, EachTrafficLevelMakesThePoolOfTheTrafficData) {
    for (int level : {2, 4, 14}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        game::GameManager& gm = StartLevel(level);
        ASSERT_TRUE(gm.TrafficPoolingObj->ActiveSelf());
        // levelPools counts from 0 while levels count from 1: level 4 has its pool at index 3.
        const auto& entries = data.traffic.levelPools[level - 1];
        const int expected = std::accumulate(entries.begin(), entries.end(), 0,
                                             [](int n, const game::PoolEntryDef& e) { return n + e.count; });
        const EnemyPooling& pool = *Pool(gm);
        ASSERT_EQ(static_cast<int>(pool._trafficCars.size()), expected);
        // Runs on across the entries, since the pool lists its copies entry after entry. With
        // counts of 3 and 2, the second entry covers members 3 and 4.
        size_t index = 0;
        for (const game::PoolEntryDef& e : entries)
            for (int i = 0; i < e.count; ++i, ++index) {
                const game::VehicleDef& def = data.traffic.vehicles[e.vehicle];
                const VX_TrafficCar& m = *pool._trafficCars[index];
                EXPECT_EQ(m.isBike, def.isBike);
                // A health above 0 in the entry overrides that of the vehicle; 0 means the
                // vehicle's own is used.
                EXPECT_EQ(m.Health, e.health > 0 ? e.health : def.health);
                EXPECT_EQ(m.triggerCollider == nullptr, def.isBike) << "cars carry a front volume";
                if (def.isBike) {
                    EXPECT_NE(m.DummyReplace, nullptr);
                    EXPECT_NE(m.GetObject().FindChild("HitTrigger"), nullptr);
                    EXPECT_NE(m.rider, nullptr);
                }
            }
    }
}

TEST_F(PoolingGameSceneTest, ABossLevelPlacesItsBossWithTheHealthOfTheLevelData) {
    // bossLevels and bossHealth are parallel lists, so one index gives both the level and its
    // health.
    for (size_t b = 0; b < data.levels.bossLevels.size(); ++b) {
        const int level = data.levels.bossLevels[b];
        SCOPED_TRACE(testing::Message() << "level " << level);
        game::GameManager& gm = StartLevel(level);
        const EnemyPooling& pool = *Pool(gm);
        ASSERT_FALSE(pool._trafficCars.empty());
        const VX_TrafficCar& boss = *pool._trafficCars[0];
        EXPECT_EQ(boss.Health, data.levels.bossHealth[b]);
        EXPECT_TRUE(boss.GetObject().ActiveSelf());
        EXPECT_TRUE(boss.GetObject().Child(0)->ActiveSelf()) << "the boss marker";
        // A fill amount of 1 is a full bar: the boss starts with all of the health it was given.
        EXPECT_FLOAT_EQ(gm.hud->BossHealthFillBar->fillAmount, 1);
    }
}

TEST_F(PoolingGameSceneTest, RidersAndTheirDoublesWearTheSkinOfTheLevelRange) {
    const auto& riders = data.traffic.settings.allCharTextures;
    const auto& bikes = data.traffic.settings.allDummyBikeTextures;
    ASSERT_EQ(riders.size(), 3u);
    ASSERT_EQ(bikes.size(), 3u);
    struct Case { int level; int entry; };
    // Levels 1 to 5 keep the skin the riders are built with, entry 0.
    for (Case c : {Case{3, 0}, Case{6, 1}, Case{9, 1}, Case{11, 2}, Case{14, 2}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        game::GameManager& gm = StartLevel(c.level);
        EXPECT_EQ(gm.CurrentLevel, c.level);
        StepSeconds(0.5f);
        int dressed = 0;
        for (const VX_TrafficCar* m : Pool(gm)->_trafficCars) {
            if (!m->isTrafficBike || !m->GetObject().ActiveSelf()) continue;
            // Counted so that a level without any active rider fails below instead of passing with
            // nothing compared.
            ++dressed;
            EXPECT_EQ(m->mainBodyBoss->texture, riders[static_cast<size_t>(c.entry)]);
        }
        EXPECT_GT(dressed, 0) << "riders on the road";
    }
    // If two entries were the same texture, the comparisons above could not tell the right range
    // from a wrong one.
    EXPECT_NE(riders[0], riders[1]) << "the three level ranges look different";
    EXPECT_NE(riders[1], riders[2]);
    EXPECT_NE(bikes[0], bikes[1]);
    EXPECT_NE(bikes[1], bikes[2]);
}

TEST_F(PoolingGameSceneTest, OpeningALevelLiftsTheAudioPauseAndRunsTheClock) {
    // The state a paused game leaves behind. Both settings belong to the world, not to a scene, so
    // they last through the scene change until the new level resets them.
    world->GetAudio().pause = true;
    world->GetTime().timeScale = 0;
    StartLevel(3);
    EXPECT_FALSE(world->GetAudio().pause);
    EXPECT_EQ(world->GetTime().timeScale, 1);
}

// What a rider sees ahead on a highway: the cars of the pool over every lane,
// not in a queue in the lane they were placed in. Sightings of the cars up to
// 120 ahead of the bike, six times a second, while the riding bot plays level 3.
TEST_F(PoolingGameSceneTest, AheadOfTheRiderTheCarsSpreadOverEveryLane) {
    game::GameManager& gm = StartLevel(3);
    game::Autoplay bot(*world);
    const std::vector<float>& lanes = data.traffic.lanes;
    std::vector<int> seen(lanes.size(), 0);
    int samples = 0;
    // 25 seconds at 60 frames each, or less if the ride ends and another scene takes over.
    for (int frame = 0; frame < 60 * 25 && world->ActiveScene()->name == "Game"; ++frame) {
        bot.Update();
        Step();
        // The first three seconds are left out so that the cars have time to leave the placement
        // lane. Frames 180 to 1490 in tens then give at most 132 looks at the road.
        if (frame % 10 != 0 || frame < 60 * 3) continue;
        const float bikeZ = gm.Bike_Control->GetObject().Position().z;
        for (const VX_TrafficCar* m : Pool(gm)->_trafficCars) {
            const Vec3 p = m->GetObject().Position();
            if (m->isBike || !m->GetObject().ActiveSelf() || p.z < bikeZ || p.z > bikeZ + 120) continue;
            // Finds the lane whose middle is closest to the car. The comparison is strict, so a
            // car exactly between two lanes counts for the one with the lower index.
            size_t nearest = 0;
            for (size_t l = 1; l < lanes.size(); ++l)
                if (std::fabs(p.x - lanes[l]) < std::fabs(p.x - lanes[nearest])) nearest = l;
            // A car is counted again at every look while it is in range, so these are sightings
            // and not numbers of cars.
            ++seen[nearest];
            ++samples;
        }
    }
    // More than 20 sightings also keeps samples / 20 from rounding down to 0, which would ask next
    // to nothing of each lane. With 400 sightings every lane needs more than 20 and the placement
    // lane must stay below 240.
    ASSERT_GT(samples, 20) << "cars ahead of the rider";
    // Every lane carries traffic; the placement lane, where each car starts
    // out, still the most.
    for (size_t l = 0; l < lanes.size(); ++l) EXPECT_GT(seen[l], samples / 20) << "lane " << l << " of " << samples;
    EXPECT_LT(seen[1], samples * 3 / 5) << "placement lane";
}

TEST_F(PoolingGameSceneTest, TheFirstLevelHasNoTraffic) {
    game::GameManager& gm = StartLevel(1);
    // The pool exists in this level too but stays switched off, and a pool that is never switched
    // on makes no copies.
    EXPECT_FALSE(gm.TrafficPoolingObj->ActiveSelf());
    EXPECT_TRUE(Pool(gm)->_trafficCars.empty());
}

}  // namespace
