// The rider's fight: strikes dealt in an enemy's strike zone and swung in the
// air, take-downs, the counter-strike when passing an enemy, health and its
// failure, the finish with its kill target and stored records, checkpoints,
// the crash at speed and the rider getting back on the bike.

#include "combat_scene.h"

#include <game/level/autoplay.h>
#include <game/level/life_popup.h>
#include <game/scenes/scenes.h>
#include <game/story/story_boards.h>

#include <engine/audio.h>
#include <engine/log.h>
#include <engine/store.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vec3;
using game::RiderAnimationIds;
using test::CombatSceneFixture;
using test::MiniLevelDef;

// Fixture for the fights against one standing enemy. A test may call LoadWithEnemy repeatedly, as
// the looped cases do, and each call builds the level and the enemy anew, so damage from one case
// does not reach the next.
class CombatTest : public CombatSceneFixture {
protected:
    /// A level with one standing enemy at `enemyAt`; the bike starts at the origin.
    void LoadWithEnemy(Vec3 enemyAt, int health, MiniLevelDef def = {}) {
        // This replaces any extra the caller put in def. The position and the health are captured
        // by value because the lambda is moved into the fixture with def and runs inside the scene
        // build, not here.
        def.extra = [this, enemyAt, health](engine::World& w, game::GameManager&) {
            enemy = &StandingEnemy(w, enemyAt, health, &DoubleTemplate(w));
        };
        LoadMiniLevel(std::move(def));
        // These steps let the physics find the bike in the strike zone, so EnemyActive can be read
        // straight after loading. An enemy at x 2 has a zone from x -2.5 to 6.5 and z -4 to 4,
        // which holds a bike at the origin.
        PhysicsSteps(2);
    }
    /// Presses the strike button and runs one physics step.
    void Strike() {
        // The press merely arms the strike. The damage is dealt in the physics step that follows,
        // so a test that wants to look at the armed state calls HitAction itself instead of this
        // helper.
        gm->HitAction(true);
        PhysicsSteps(1);
    }
    // Counts how often the trigger was set on the player rider's animator. The rider is built
    // again by each load, so a case in a loop starts from zero.
    int Triggers(int id) const { return rider->animator->TriggerCount(id); }

    // Set while the scene is built, so it is null until LoadWithEnemy has run. It points into the
    // loaded scene, and the next load replaces it.
    game::VX_TrafficCar* enemy = nullptr;
};

// ---- strikes dealt ----------------------------------------------------------------

TEST_F(CombatTest, EachPressInAZoneDealsExactlyOneDamage) {
    // The health goes 5, 4 after the first press, still 4 after twenty idle steps, then 2 after
    // two more presses. The idle steps would show a strike that repeats for as long as the zone is
    // touched.
    LoadWithEnemy({2, 0, 0}, 5);
    EXPECT_TRUE(bike->EnemyActive) << "the rider is inside the enemy's strike zone";
    Strike();
    EXPECT_EQ(enemy->Health, 4);
    EXPECT_FALSE(bike->CanHit) << "the press is used up by the strike";
    PhysicsSteps(20);
    EXPECT_EQ(enemy->Health, 4) << "staying in the zone without a press deals nothing";
    Strike();
    Strike();
    EXPECT_EQ(enemy->Health, 2);
}

TEST_F(CombatTest, TheStrikeSideFollowsWhereTheEnemyRides) {
    struct Case { float enemyX; bool left; };
    // Negative x is the rider's left. Both zones reach across the bike at x 0, from -6.5 to 2.5
    // and from -2.5 to 6.5, so the side is the sole difference between the cases.
    for (Case c : {Case{-2, true}, Case{2, false}}) {
        SCOPED_TRACE(c.left ? "enemy on the left" : "enemy on the right");
        LoadWithEnemy({c.enemyX, 0, 0}, 5);
        const RiderAnimationIds& ids = RiderAnimationIds::Get();
        // The audio belongs to the world, not to the scene loaded for this case, so the test
        // compares the count before and after the strike instead of expecting a fixed total.
        const int shotsBefore = world->GetAudio().OneShotCount();
        Strike();
        EXPECT_EQ(Triggers(ids.HitLeft), c.left ? 1 : 0);
        EXPECT_EQ(Triggers(ids.HitRight), c.left ? 0 : 1);
        EXPECT_EQ(rider->WeaponLeft->ActiveSelf(), c.left);
        EXPECT_EQ(rider->WeaponRight->ActiveSelf(), !c.left);
        EXPECT_FALSE(rider->WeaponBack->ActiveSelf());
        EXPECT_FALSE(rider->ikActive);
        EXPECT_TRUE(bike->bikeSounds.hitSound->IsPlaying());
        EXPECT_EQ(world->GetAudio().OneShotCount() - shotsBefore, c.left ? 0 : 1)
            << "the extra strike sound plays at the camera on a right-hand strike only";

        // Strike has already run one step, so the two waits end at about 1.92 s and 2.12 s and
        // close in on the 2 s mark from both sides.
        PhysicsSeconds(1.9f);
        EXPECT_FALSE(rider->ikActive);
        PhysicsSeconds(0.2f);
        EXPECT_TRUE(rider->ikActive) << "the weapon goes back 2 s after the strike";
        EXPECT_TRUE(rider->WeaponBack->ActiveSelf());
        EXPECT_FALSE(rider->WeaponLeft->ActiveSelf());
        EXPECT_FALSE(rider->WeaponRight->ActiveSelf());
    }
}

TEST_F(CombatTest, APressOutsideAnyZoneOnlySwingsTheLeftWeaponForASecond) {
    // The enemy's zone runs from z 56 to 64, far out of reach of a bike at the origin.
    LoadWithEnemy({0, 0, 60}, 5);
    ASSERT_FALSE(bike->EnemyActive);
    // HitAction is called without a physics step after it, so the checks below see what the press
    // does at once: it arms the strike and starts the swing before any zone has been looked for.
    gm->HitAction(true);
    EXPECT_TRUE(bike->CanHit);
    EXPECT_EQ(Triggers(RiderAnimationIds::Get().HitLeft), 1);
    EXPECT_TRUE(rider->WeaponLeft->ActiveSelf());
    EXPECT_FALSE(rider->WeaponBack->ActiveSelf());
    EXPECT_FALSE(rider->ikActive);
    PhysicsSeconds(0.9f);
    EXPECT_FALSE(rider->ikActive);
    PhysicsSeconds(0.2f);
    EXPECT_TRUE(rider->ikActive) << "1 s after a swing in the air";
    EXPECT_TRUE(rider->WeaponBack->ActiveSelf());
    EXPECT_EQ(enemy->Health, 5);
}

TEST_F(CombatTest, ASwingInTheAirIsNotSavedForTheNextRiderInReach) {
    // The press comes at some distance behind a standing enemy (his zone
    // starts 4 behind him), the bike rides into the zone some time later:
    // only a press inside the zone or a moment before it deals damage.
    struct Case { float pressAtZ; float secondsToZone; int health; };
    // The zone begins at z -4. A press at -6 that reaches the zone 0.06 s, or three steps, later
    // still takes the health from 5 to 4, while one made 0.3 s before has run out. At -2 the press
    // is inside the zone already, and coming back to the same place must not deal a second blow.
    for (Case c : {Case{-60, 0.5f, 5}, Case{-10, 0.3f, 5}, Case{-6, 0.06f, 4}, Case{-2, 0.06f, 4}}) {
        SCOPED_TRACE(testing::Message() << "press at z " << c.pressAtZ << ", in the zone " << c.secondsToZone << " s later");
        LoadWithEnemy({2, 0, 0}, 5);
        // The level starts the bike inside the zone, so it is first moved back and given two steps
        // to leave. Otherwise the press could strike from the starting place.
        PutBikeAt(0, c.pressAtZ);
        PhysicsSteps(2);
        gm->HitAction(true);
        PhysicsSeconds(c.secondsToZone);
        PutBikeAt(0, -2);  // into the zone, behind the enemy
        PhysicsSteps(3);
        EXPECT_TRUE(bike->EnemyActive);
        EXPECT_EQ(enemy->Health, c.health);
        EXPECT_FALSE(bike->CanHit) << "no press is left armed";
    }
}

TEST_F(CombatTest, APressJustAfterAStrikeStillStrikes) {
    LoadWithEnemy({2, 0, 0}, 5);
    Strike();
    ASSERT_EQ(enemy->Health, 4);
    // Pressed before the next step has found the zone again.
    gm->HitAction(true);
    // A single step after the second press must be enough, taking the health from 4 to 3. The
    // first strike may use up its own press but not the one that follows it.
    PhysicsSteps(1);
    EXPECT_EQ(enemy->Health, 3);
}

TEST_F(CombatTest, AnEnemyWithHealthOneFallsAtTheFirstStrikeAndTheSplashShowsFromATenthToSixTenths) {
    LoadWithEnemy({2, 0, 0}, 1);
    // The capture has to exist before the strike, since the kill is logged during that step.
    engine::LogCapture log;
    Strike();
    // Read after the strike's own step, so the splash times below are counted from the end of that
    // step.
    const double struck = world->GetTime().time;
    EXPECT_FALSE(enemy->GetObject().ActiveSelf()) << "the beaten rider's vehicle is switched off";
    EXPECT_EQ(gm->KillsCount, 1);
    EXPECT_TRUE(log.Contains("Enemy killed total count=1"));

    engine::Object* dbl = world->Find("EnemyDouble");
    ASSERT_NE(dbl, nullptr) << "a double takes the rider's place";
    // The template is also called EnemyDouble but was left at x 0, so a position near 2 shows that
    // the object found is the copy put in the enemy's place.
    EXPECT_NEAR(dbl->Position().x, 2, 0.3f);
    auto* dblBody = dbl->Get<engine::RigidBody>();
    // The template's body is kinematic, and a kinematic body would ignore the throw. The copy has
    // to be released before the velocities below can mean anything.
    EXPECT_FALSE(dblBody->isKinematic);
    EXPECT_GT(dblBody->Velocity().y, 5) << "thrown up by the fall";
    EXPECT_GT(dblBody->Velocity().z, 10) << "and forward";
    auto* dummy = dbl->Get<game::DummyPlayer>();
    EXPECT_EQ(dummy->rider->Parent(), world->Find("FallenDoubles")) << "the figure comes off the double";

    engine::Object& splash = *bike->takeDownSplash;
    // Steps forward to t seconds after the strike. The number of steps comes from the present
    // time, so rounding does not add up over several calls: at(0.08) runs four steps and at(0.12)
    // then two more. Time cannot go back, so the calls must come in rising order.
    auto at = [&](double t) { PhysicsSteps(static_cast<int>((struck + t - world->GetTime().time) / 0.02 + 0.5)); };
    at(0.08);
    EXPECT_FALSE(splash.ActiveSelf());
    at(0.12);
    EXPECT_TRUE(splash.ActiveSelf());
    EXPECT_TRUE(log.Contains("takeDownsTrue"));
    at(0.58);
    EXPECT_TRUE(splash.ActiveSelf());
    at(0.62);
    EXPECT_FALSE(splash.ActiveSelf());
    EXPECT_TRUE(log.Contains("takeDownsFalse"));
}

TEST_F(CombatTest, ADoubleAndItsFigureAreSwitchedOffEachOnceOutOfViewBehindTheCamera) {
    // Depths behind the chase camera's plane, world units (negative: in view
    // ahead of it). The double waits for a figure still in view, which its
    // own check covers.
    constexpr float kNear = 2, kFar = game::DummyPlayer::kOutOfView + 7;
    // The depths are where the two are put, and the flags say which of them must still be switched
    // on after one step. The figure is judged by its own depth, the double by both.
    struct Case {
        const char* what;
        float figureDepth, doubleDepth;
        bool figureOn, doubleOn;
    };
    const Case cases[] = {
        {"both in view ahead", -10, -10, true, true},
        {"both just behind the camera, still at the edge of the view", kNear, kNear, true, true},
        {"the figure left behind, the double thrown ahead", kFar, -10, false, true},
        {"the double left behind, the figure still in view", -10, kFar, true, true},
        {"both left behind", kFar, kFar, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadWithEnemy({2, 0, 0}, 1);
        Strike();
        engine::Object* dbl = world->Find("EnemyDouble");
        ASSERT_NE(dbl, nullptr);
        auto& dummy = *dbl->Get<game::DummyPlayer>();
        // The figure must have its own parent by now. If it still hung under the double, moving or
        // switching off one would affect the other and the mixed cases would prove nothing.
        ASSERT_NE(dummy.rider->Parent(), dbl) << "the figure came off";
        const engine::Object& cam = *gm->Viewer();
        // Turns a depth behind the camera into a world point, moved sideways and set at height 1.
        // With a tilted camera the fixed height shifts the true depth a little, so a case placed
        // very close to kOutOfView would not be reliable.
        auto at = [&](float depth, float side) {
            Vec3 p = cam.Position() - depth * cam.Forward();
            return Vec3{p.x + side, 1, p.z};
        };
        dbl->Get<engine::RigidBody>()->MovePosition(at(c.doubleDepth, 3));
        std::vector<engine::RigidBody*> parts;
        dummy.rider->GetAllInChildren(parts);
        ASSERT_FALSE(parts.empty());
        float rise = 0;
        // The parts are stacked 0.4 apart, and their boxes are 0.3 high, so they do not overlap
        // and push each other away. The figure goes to x -3 and the double to +3 from the camera's
        // line for the same reason.
        for (engine::RigidBody* part : parts) part->MovePosition(at(c.figureDepth, -3) + Vec3{0, rise += 0.4f, 0});
        PhysicsSteps(1);
        EXPECT_EQ(dummy.rider->ActiveSelf(), c.figureOn);
        EXPECT_EQ(dbl->ActiveSelf(), c.doubleOn);
        // Switched off, never destroyed (the sanitizer pass would catch a read of a deleted object).
        EXPECT_EQ(dbl->Get<game::DummyPlayer>(), &dummy);
    }
}

// ---- strikes taken ----------------------------------------------------------------

TEST_F(CombatTest, PassingAnEnemyCostsTenHealthAndKnocksTheBikeAwayLeavingBackwardsCostsNothing) {
    struct Case { float enemyX, leaveToZ; int health; const char* trigger; float pushSign; };
    // A null trigger stands for no strike at all. An enemy at x 2 has the bike on its left, so it
    // strikes with HitLeft and pushes towards negative x; at -2 both are mirrored. One blow takes
    // the health from 100 to 90.
    for (Case c : {Case{2, 12, 90, "HitLeft", -1}, Case{-2, 12, 90, "HitRight", 1}, Case{2, -12, 100, nullptr, 0}}) {
        SCOPED_TRACE(testing::Message() << "enemy x " << c.enemyX << ", leaving to z " << c.leaveToZ);
        LoadWithEnemy({c.enemyX, 0, 0}, 5);
        // The zone ends at z 4 and -4, so either target is well outside it and the bike leaves
        // within one step. The sign of z decides whether the enemy was passed or the bike fell
        // back.
        PutBikeAt(0, c.leaveToZ);
        PhysicsSteps(1);
        EXPECT_FALSE(bike->EnemyActive);
        EXPECT_EQ(bike->PlayerHealth, c.health);
        EXPECT_EQ(gm->BloodHUD->ActiveSelf(), c.trigger != nullptr);
        // Without an expected trigger the test still watches HitLeft, the one an enemy at x 2
        // would have used, and expects it to stay at zero.
        const int id = game::Animator::ParameterId(c.trigger ? c.trigger : "HitLeft");
        EXPECT_EQ(enemy->rider->TriggerCount(id), c.trigger ? 1 : 0);
        PhysicsSteps(1);  // the knock acts over the next step
        if (c.pushSign != 0) EXPECT_GT(body->Velocity().x * c.pushSign, 5) << "pushed away from the enemy";
        else EXPECT_NEAR(body->Velocity().x, 0, 0.5f);
    }
}

TEST_F(CombatTest, TenStrikesTakenEndInFailureEvenThroughTheLifePopUp) {
    LoadWithEnemy({2, 0, 0}, 5);
    gm->prevSavePos = 100;  // a checkpoint was passed: the fall opens the life pop-up
    // The tenth pass brings the health to 0. The eleventh hits a rider who is already beaten and
    // must leave it at 0, not at -10.
    for (int strike = 1; strike <= 11; ++strike) {
        PutBikeAt(0, 0);
        PhysicsSteps(2);
        PutBikeAt(0, 12);
        PhysicsSteps(1);
        EXPECT_EQ(bike->PlayerHealth, std::max(0, 100 - 10 * strike)) << "strike " << strike;
    }
    EXPECT_TRUE(bike->crash) << "health 0 throws the rider off";
    EXPECT_FALSE(rider->IsAttached());
    EXPECT_TRUE(gm->IsInvoking("LevelFail"));

    PhysicsSeconds(3.5f);
    EXPECT_EQ(world->GetTime().timeScale, 0) << "the life pop-up opened 3 s after the fall";
    // With the time scale at 0 these frames do not advance game time, so the pending LevelFail
    // must not come due however long the pop-up stays open.
    PhysicsSeconds(5);
    EXPECT_EQ(SceneName(), "Test") << "the failure waits while the game is paused";
    world->GetTime().timeScale = 1;  // the pop-up closes
    PhysicsSeconds(2);
    EXPECT_EQ(SceneName(), "Result");
    EXPECT_EQ(game::GameManager::lastRun.failReason, game::FailReason::HealthExhausted) << "not the fall it caused";
}

// ---- finish, checkpoints, records ---------------------------------------------------

TEST_F(CombatTest, TheFinishComparesTheKillsWithTheTarget) {
    struct Case { int kills; float checkpoint; bool completes; };
    // Level 2 takes the second target, 3. Reaching or passing it completes the level, and two
    // kills fail it. A checkpoint does not change that result, but it does cause the life pop-up
    // to be scheduled.
    for (Case c : {Case{3, 0, true}, Case{4, 0, true}, Case{2, 0, false}, Case{2, 100, false}}) {
        SCOPED_TRACE(testing::Message() << c.kills << " kills of 3, prevSavePos " << c.checkpoint);
        LoadMiniLevel({.level = 2, .targets = {0, 3}, .finishZ = 200});
        PhysicsSteps(2);
        gm->KillsCount = c.kills;
        gm->prevSavePos = c.checkpoint;
        PutBikeAt(0, 200);
        PhysicsSteps(1);
        ASSERT_TRUE(bike->IsFinishTriggered);
        EXPECT_EQ(gm->LevelCompleted, c.completes);
        EXPECT_EQ(gm->IsInvoking("ShowLifePopup"), !c.completes && c.checkpoint != 0);
        engine::Object* celebration = gm->FinishPoint->Child(0);
        EXPECT_EQ(celebration->ActiveSelf(), c.completes);
        if (c.completes) {
            EXPECT_FALSE(bike->activeControl);
            EXPECT_FLOAT_EQ(body->drag, 5);
            EXPECT_EQ(gm->soundSource->clip, gm->FinishSound);
            EXPECT_TRUE(gm->soundSource->IsPlaying());
        }
        // The waits close in on the two delays: 1.9 and then 2.1 s for a completed level, 0.9 and
        // then 1.1 s for a failed one.
        PhysicsSeconds(c.completes ? 1.9f : 0.9f);
        EXPECT_EQ(SceneName(), "Test");
        PhysicsSeconds(0.2f);
        EXPECT_EQ(SceneName(), "Result") << (c.completes ? "completed 2 s" : "failed 1 s") << " after the finish";
        // In the case with a checkpoint the pop-up is still pending when the scene changes. If it
        // opened afterwards it would stop the time on the result screen.
        EXPECT_EQ(world->GetTime().timeScale, 1) << "leaving the level discarded the life pop-up";
        EXPECT_EQ(game::GameManager::lastRun.failReason,
                  c.completes ? game::FailReason::None : game::FailReason::TooFewKills);
    }
}

TEST_F(CombatTest, ARiderBeatenInTheStepThatCrossesTheFinishCountsForItsTarget) {
    // The last rider of the target stands on the finish line: the strike and
    // the crossing come in one physics step, and the run is won as one.
    LoadWithEnemy({2, 0, 200}, 1, {.level = 2, .targets = {0, 3}, .finishZ = 200});
    // Two kills are given in advance, so the strike below supplies the third and the result
    // depends on it being counted before the target is compared.
    gm->KillsCount = 2;
    engine::LogCapture log;
    // The order matters: the strike is armed first, then the bike is moved to z 200, inside both
    // the enemy's zone (196 to 204) and the finish gate (199 to 201). The single step then has to
    // handle the two together.
    gm->HitAction(true);
    PutBikeAt(0, 200);
    PhysicsSteps(1);
    ASSERT_TRUE(bike->IsFinishTriggered);
    EXPECT_EQ(gm->KillsCount, 3);
    EXPECT_TRUE(gm->LevelCompleted);
    EXPECT_FALSE(bike->activeControl) << "the bike stops as the level is won";
    EXPECT_TRUE(gm->FinishPoint->Child(0)->ActiveSelf());
    EXPECT_EQ(store.GetInt("Kill", -1), 3);
    EXPECT_EQ(log.Count("Enemy killed total count=3"), 1);
    PhysicsSeconds(2.1f);
    EXPECT_EQ(SceneName(), "Result");
    EXPECT_EQ(game::GameManager::lastRun.failReason, game::FailReason::None);
}

TEST_F(CombatTest, TheFinishFiresOnceWhileTheBikeStaysOnIt) {
    // A target of 0 completes the level without a fight. The steps below add up to 27, about 0.54
    // s, so the scene is still there when the bike enters the gate for the second time.
    LoadMiniLevel({.level = 2, .targets = {0, 0}, .finishZ = 200});
    PhysicsSteps(2);
    engine::LogCapture log;
    PutBikeAt(0, 200);
    PhysicsSteps(20);
    PutBikeAt(0, 190);
    PhysicsSteps(2);
    PutBikeAt(0, 200);
    PhysicsSteps(5);
    EXPECT_EQ(log.Count("2 ++++selected level"), 1);
}

TEST_F(CombatTest, ACompletedLevelStoresItsKillsAndKeepsAHigherBest) {
    struct Case { int storedBest; int kills; int best; };
    // A best of -1 means nothing is stored yet. That case must stay first, because the store is
    // kept through the loop and the key exists once a level has been completed.
    for (Case c : {Case{-1, 3, 3}, Case{2, 3, 3}, Case{3, 3, 3}, Case{7, 3, 7}}) {
        SCOPED_TRACE(testing::Message() << "best " << c.storedBest << ", kills " << c.kills);
        if (c.storedBest >= 0) store.SetInt("maxLevelCount2", c.storedBest);
        LoadMiniLevel({.level = 2, .targets = {0, 3}, .finishZ = 200});
        PhysicsSteps(2);
        gm->KillsCount = c.kills;
        PutBikeAt(0, 200);
        PhysicsSteps(1);
        EXPECT_EQ(store.GetInt("Kill", -1), c.kills);
        EXPECT_EQ(store.GetInt("currentLevelCount2", -1), c.kills);
        EXPECT_EQ(store.GetInt("maxLevelCount2", -1), c.best);
    }
}

TEST_F(CombatTest, EachCheckpointCountsOnceAndRemembersItsZ) {
    LoadMiniLevel({.level = 2, .targets = {0, 3}, .finishZ = 400, .checkpoints = {100, 250}});
    PhysicsSteps(2);
    EXPECT_EQ(gm->prevSavePos, 0);
    PutBikeAt(0, 100);
    PhysicsSteps(1);
    EXPECT_FLOAT_EQ(gm->prevSavePos, 100);
    // A passed gate loses its tag, and with it the mark that tells it from any other trigger. The
    // return to z 100 further down checks the effect.
    EXPECT_EQ(gm->Checkpoints[0]->Tag(), "Untagged");
    PutBikeAt(0, 250);
    PhysicsSteps(1);
    EXPECT_FLOAT_EQ(gm->prevSavePos, 250);
    gm->prevSavePos = 0;  // a respawn clears it
    PutBikeAt(0, 100);
    PhysicsSteps(1);
    EXPECT_EQ(gm->prevSavePos, 0) << "a checkpoint passed once does not count again";
}

// ---- the crash and the rider's fall ----------------------------------------------------

TEST_F(CombatTest, AnObstacleAheadThrowsTheRiderOnlyAboveSpeedFifty) {
    struct Case { float speed; bool trigger; bool falls; };
    // The limit itself does not throw the rider: 50 passes and 50.5 falls. At 120 a trigger in the
    // same place must be ignored, however fast the bike is.
    for (Case c : {Case{50, false, false}, Case{50.5f, false, true}, Case{120, false, true}, Case{120, true, false}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << (c.trigger ? " into a trigger" : ""));
        LoadMiniLevel({.extra = [c](engine::World& w, game::GameManager&) {
            engine::Object& wall = w.CreateObject("Wall");
            wall.SetPosition({0, 0.65f, 1.6f});
            auto& box = wall.Add<engine::BoxCollider>();
            box.size = {2, 1, 0.5f};
            box.isTrigger = c.trigger;
        }});
        PhysicsSteps(2);
        ASSERT_FALSE(bike->crash);
        // The speed is written straight into the control while the body stands still, so the bike
        // never touches the wall and the result comes from the probe ahead of it alone.
        bike->speed = c.speed;
        world->Frame(0);  // a frame step with no physics step: the probe sees this speed
        EXPECT_EQ(bike->crash, c.falls);
        EXPECT_EQ(rider->IsAttached(), !c.falls);
        EXPECT_EQ(rider->crashSound->IsPlaying(), c.falls);
        EXPECT_EQ(rider->bikerSound->IsPlaying(), c.falls);
        EXPECT_EQ(gm->IsInvoking("LevelFail"), c.falls) << "no checkpoint passed: the fall fails the level";
    }
}

TEST_F(CombatTest, AFallenRiderIsARagdollAndAFallOnTheGroundDoesNothingMore) {
    LoadMiniLevel({.restTime = 2});
    PhysicsSteps(2);
    std::vector<engine::RigidBody*> parts;
    rider->player->GetAllInChildren(parts);
    ASSERT_FALSE(parts.empty());
    for (engine::RigidBody* part : parts) EXPECT_TRUE(part->isKinematic) << "riding: the ragdoll is off";

    gm->prevSavePos = 120;
    rider->DestroyPlayer();
    EXPECT_TRUE(bike->crash);
    EXPECT_FLOAT_EQ(rider->timer, 2);
    EXPECT_FALSE(rider->animator->Enabled());
    for (engine::RigidBody* part : parts) EXPECT_FALSE(part->isKinematic);
    EXPECT_TRUE(gm->IsInvoking("ShowLifePopup")) << "a checkpoint was passed: the life pop-up, not the failure";
    EXPECT_FALSE(gm->IsInvoking("LevelFail"));

    // Some time has to pass before the second fall. Right after the first one the timer would
    // equal the rest time anyway, and a restart could not be seen.
    PhysicsSteps(10);
    const float timer = rider->timer;
    rider->DestroyPlayer();
    EXPECT_FLOAT_EQ(rider->timer, timer) << "a rider on the ground does not fall again";
}

TEST_F(CombatTest, AfterTheRestTimeTheRiderIsBackOnTheBikeAtTheLastCheckpoint) {
    LoadMiniLevel({.restTime = 2});
    PhysicsSteps(2);
    const Vec3 seat = rider->GetObject().LocalPosition();
    // Both coordinates differ from the start line and from the checkpoint, so the checks below can
    // tell where each came from: x 1.5 from the place of the fall, z 120 from prevSavePos.
    PutBikeAt(1.5f, 40);
    PhysicsSteps(2);
    gm->prevSavePos = 120;
    rider->DestroyPlayer();
    // The rest time of 2 s ends before the life pop-up, which comes 3 s after a fall and would
    // stop the time.
    PhysicsSeconds(1.9f);
    EXPECT_TRUE(bike->crash);
    EXPECT_FALSE(rider->IsAttached());
    PhysicsSeconds(0.2f);
    EXPECT_FALSE(bike->crash);
    EXPECT_EQ(rider->GetObject().Parent(), bike->bikeSetting.MainBody);
    EXPECT_EQ(rider->GetObject().LocalPosition(), seat);
    EXPECT_TRUE(rider->animator->Enabled());
    EXPECT_NEAR(bikeObject->Position().z, 120, 1) << "put back at the last checkpoint's z";
    EXPECT_NEAR(bikeObject->Position().x, 1.5f, 0.3f) << "in the lane it fell in";
    EXPECT_GT(engine::Dot(bikeObject->Up(), Vec3::Up()), 0.99f) << "upright";
    std::vector<engine::RigidBody*> parts;
    rider->player->GetAllInChildren(parts);
    for (engine::RigidBody* part : parts) EXPECT_TRUE(part->isKinematic);
}

TEST_F(CombatTest, TheWeaponsGoDownWithTheFallenRiderAndComeBackToTheSeatWithHim) {
    LoadMiniLevel({.restTime = 3});
    PhysicsSteps(2);
    body->SetVelocity({0, 0, 25});
    PhysicsSteps(30);
    std::vector<engine::RigidBody*> parts;
    rider->player->GetAllInChildren(parts);
    ASSERT_FALSE(parts.empty());
    const engine::Object& hips = parts.front()->GetObject();
    const std::vector<engine::Object*> weapons = {rider->WeaponLeft, rider->WeaponRight, rider->WeaponBack};
    // The offsets are kept in the local space of the hips and of the bike. They stay the same
    // however far either one moves or turns, so one comparison serves during the fall and another
    // after the return.
    std::vector<Vec3> onHips, onBike;
    for (engine::Object* w : weapons) {
        ASSERT_NE(w, nullptr);
        onHips.push_back(hips.InverseTransformPoint(w->Position()));
        onBike.push_back(bikeObject->InverseTransformPoint(w->Position()));
    }
    const Vec3 fellAt = hips.Position();

    gm->prevSavePos = 120;
    rider->DestroyPlayer();
    PhysicsSeconds(1);
    // Guards the comparison below: if the body had hardly moved, weapons left hanging in the air
    // would pass as well.
    ASSERT_GT(engine::Length(hips.Position() - fellAt), 3) << "the fall has thrown the body away from the seat";
    for (size_t i = 0; i < weapons.size(); ++i) {
        SCOPED_TRACE(weapons[i]->Name());
        EXPECT_LT(engine::Length(hips.InverseTransformPoint(weapons[i]->Position()) - onHips[i]), 0.05f)
            << "held where the body holds it, not left in the air";
    }
    EXPECT_TRUE(rider->WeaponBack->ActiveInHierarchy()) << "the slung weapon is seen going down";

    PhysicsSeconds(2.1f);
    ASSERT_TRUE(rider->IsAttached());
    for (size_t i = 0; i < weapons.size(); ++i)
        EXPECT_LT(engine::Length(bikeObject->InverseTransformPoint(weapons[i]->Position()) - onBike[i]), 0.05f)
            << weapons[i]->Name() << ": back on the bike with the rider";
}

TEST_F(CombatTest, TheChaseCameraKeepsTheThrownRiderAndTheSlidingBikeInView) {
    LoadMiniLevel({.restTime = 5});
    PhysicsSteps(2);
    body->SetVelocity({0, 0, 40});
    PhysicsSteps(30);
    std::vector<engine::RigidBody*> parts;
    rider->player->GetAllInChildren(parts);
    ASSERT_FALSE(parts.empty());
    const engine::Object& hips = parts.front()->GetObject();
    const engine::Object& camera = gm->PlayerCam->GetObject();
    const float halfView = camera.Get<engine::Camera>()->fieldOfView * 0.5f;
    // Returns the angle in degrees between the view direction and a point, 0 being dead centre.
    // The clamp is needed because rounding can give a cosine just above 1, for which acos returns
    // NaN.
    auto angleTo = [&](Vec3 point) {
        const float cosine = engine::Dot(camera.Forward(), engine::Normalize(point - camera.Position()));
        return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 180 / 3.14159265f;
    };

    gm->prevSavePos = 120;
    rider->DestroyPlayer();
    const Vec3 leftAt = rider->GetObject().Position();
    EXPECT_EQ(rider->BodyPosition(), hips.Position()) << "the body is the ragdoll's hips";
    for (int second = 1; second <= 3; ++second) {
        PhysicsSeconds(1);
        SCOPED_TRACE(testing::Message() << second << " s after the fall");
        ASSERT_TRUE(bike->crash);
        ASSERT_GT(engine::Length(hips.Position() - leftAt), 10) << "the body was thrown on down the road";
        EXPECT_LT(angleTo(hips.Position()), 1) << "the camera looks at the rider's body";
        EXPECT_LT(angleTo(bikeObject->Position()), halfView) << "the bike is in view too";
    }
}

TEST_F(CombatTest, ASecondChanceBoughtAfterAFallPutsTheRiderBackAtTheCheckpointAndTheNextFallIsFinal) {
    game::SavePopUp* save = nullptr;
    LoadMiniLevel({.level = 2, .targets = {0, 3}, .finishZ = 600, .checkpoints = {100}, .restTime = 5,
                   .extra = [&save](engine::World& w, game::GameManager& gm) {
                       // The pop-up is its own panel and starts switched off, so finding it active
                       // later means that the level controller opened it.
                       engine::Object& popup = w.CreateObject("SavePop");
                       save = &popup.Add<game::SavePopUp>();
                       save->Panel = &popup;
                       popup.SetActive(false);
                       gm.SavePop = &popup;
                   }});
    PhysicsSteps(2);
    PutBikeAt(1.5f, 100);
    PhysicsSteps(1);
    ASSERT_FLOAT_EQ(gm->prevSavePos, 100);
    // The bike rides on past the checkpoint, so that a return to z 100 differs from both the place
    // of the fall and the start line.
    PutBikeAt(1.5f, 250);
    PhysicsSteps(2);
    rider->DestroyPlayer();
    PhysicsSeconds(3.1f);
    ASSERT_TRUE(gm->SavePop->ActiveSelf()) << "the life pop-up, 3 s after the fall";
    ASSERT_EQ(world->GetTime().timeScale, 0);
    save->OnRewardVideo(true);
    EXPECT_EQ(gm->prevSavePos, 0) << "the next failure before another checkpoint is final";

    // Game time stood still while the pop-up was open, so the rest time had used about 3 of its 5
    // s. These 2.1 s complete it.
    PhysicsSeconds(2.1f);
    ASSERT_FALSE(bike->crash) << "back on after the rest time";
    EXPECT_NEAR(bikeObject->Position().z, 100, 1) << "back at the checkpoint, not at the start line";

    PhysicsSteps(5);
    rider->DestroyPlayer();
    PhysicsSeconds(1.6f);
    EXPECT_EQ(SceneName(), "Result") << "no second pop-up: failed 1.5 s after the fall";
    EXPECT_EQ(game::GameManager::lastRun.failReason, game::FailReason::CrashedBeforeCheckpoint);
}

TEST_F(CombatTest, ABikeFallenOffTheRoadThrowsTheRiderAsACrashDoes) {
    struct Case { float height; float checkpoint; bool falls; };
    // The limit lies between -9.5 and -10.5. The fall is the same with or without a checkpoint,
    // which only decides whether the failure or the life pop-up follows.
    for (Case c : {Case{-9.5f, 0, false}, Case{-10.5f, 0, true}, Case{-10.5f, 120, true}}) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << ", prevSavePos " << c.checkpoint);
        LoadMiniLevel();
        PhysicsSteps(2);
        gm->prevSavePos = c.checkpoint;
        body->MovePosition({3, c.height, 40});
        world->Frame(0);  // a frame step with no physics step: the bike is where it was put
        EXPECT_EQ(bike->crash, c.falls);
        EXPECT_EQ(rider->IsAttached(), !c.falls);
        EXPECT_EQ(gm->IsInvoking("LevelFail"), c.falls && c.checkpoint == 0);
        EXPECT_EQ(gm->IsInvoking("ShowLifePopup"), c.falls && c.checkpoint != 0);
    }
}

TEST_F(CombatTest, AfterTheRestTimeABikeFallenOffTheRoadIsBackOnItAtRest) {
    LoadMiniLevel({.restTime = 2});
    PhysicsSteps(2);
    const Vec3 start = bikeObject->Position();
    gm->prevSavePos = 120;
    // The road is 20 wide, so x 12 is beyond its edge. Keeping the lane of the fall here would
    // drop the bike off the road again, so x must come from the level's start.
    body->MovePosition({12, -11, 60});
    body->SetVelocity({5, -20, 30});
    world->Frame(0);
    ASSERT_TRUE(bike->crash);
    PhysicsSeconds(2.1f);
    ASSERT_FALSE(bike->crash);
    EXPECT_NEAR(bikeObject->Position().x, start.x, 0.1f) << "where the level started it across the road";
    EXPECT_NEAR(bikeObject->Position().y, start.y, 0.1f);
    EXPECT_NEAR(bikeObject->Position().z, 120, 0.5f) << "at the last checkpoint";
    EXPECT_LT(engine::Length(body->Velocity()), 1) << "at rest, not still falling";
    // A bike put back without ground under it would fall several units in this second.
    PhysicsSeconds(1);
    EXPECT_GT(bikeObject->Position().y, 0) << "standing on the road";
}

TEST_F(CombatTest, AnyCollisionOfTheBikePlaysTheLowCrash) {
    LoadMiniLevel({.extra = [](engine::World& w, game::GameManager&) {
        engine::Object& wall = w.CreateObject("Wall");
        wall.SetPosition({0, 0.65f, 6});
        wall.Add<engine::BoxCollider>().size = {4, 2, 1};
    }});
    PhysicsSteps(2);
    EXPECT_FALSE(bike->bikeSounds.lowCrash->IsPlaying());
    // The wall's near face is at z 5.5. At 10 units a second the 60 steps, 1.2 s, leave ample time
    // to reach it.
    body->SetVelocity({0, 0, 10});
    PhysicsSteps(60);
    EXPECT_TRUE(bike->bikeSounds.lowCrash->IsPlaying());
}

// ---- the whole game scene ------------------------------------------------------------

class CombatGameSceneTest : public test::SceneFixture {
protected:
    // Uses the real game data and scenes instead of the small level. The data stays a member, so
    // the tests can compare the running game with the same values the scenes were registered with.
    CombatGameSceneTest() : data(game::LoadGameData(game::DefaultAssetDir())) {
        game::RegisterGameTypes();
        game::RegisterScenes(*world, data);
    }
    game::GameData data;
};

TEST_F(CombatGameSceneTest, TheStrikeButtonArmsAStrikeOfTheRiderOfTheBikeInUse) {
    store.SetInt("SelectedLevel", 3);
    world->LoadScene("Game");
    // LoadScene leaves the change pending. It has to be applied before the manager or the button
    // of the new scene can be looked up.
    world->ApplyPendingSceneChange();
    Step(2);
    game::GameManager& gm = *game::GameManager::instance;
    ASSERT_NE(gm.Bike_Animation, nullptr) << "the rider registers itself";
    EXPECT_EQ(gm.Bike_Animation->BikeScript, gm.Bike_Control);
    EXPECT_FLOAT_EQ(gm.Bike_Animation->RestTime, data.traffic.riderRestTime);
    engine::Object* button = world->Find("HitButton");
    ASSERT_NE(button, nullptr);
    button->Get<engine::Button>()->PointerDown();
    EXPECT_TRUE(gm.Bike_Control->CanHit);
    EXPECT_FALSE(gm.Bike_Animation->ikActive) << "no enemy in reach: a swing";
}

TEST_F(CombatGameSceneTest, TheAutoplayBotReachesTheKillTargetOfTheFirstTrafficLevels) {
    // A returning player: the story board of level 2 has been seen.
    store.SetInt(game::StoryBoards::SeenMarkKey(2), 1);
    for (int level : {2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        store.SetInt("SelectedLevel", level);
        world->LoadScene("Game");
        world->ApplyPendingSceneChange();
        game::Autoplay bot(*world);
        engine::Button& strike = *world->Find("HitButton")->Get<engine::Button>();
        // Levels count from 1 and the list from 0, so level 2 reads entry 1.
        const int target = data.levels.levels[level - 1].killTarget;
        int kills = 0;
        // The bot rides; whenever an enemy is in reach it taps the strike button.
        const bool left = StepUntil(
            [&] {
                // The manager is fetched again on each call, because it goes away with the game
                // scene. The kills are copied out for the same reason: they are needed after the
                // level has ended.
                game::GameManager* gm = game::GameManager::instance;
                if (!gm || world->ActiveScene()->name != "Game") return true;
                kills = gm->KillsCount;
                bot.Update();
                if (gm->Bike_Control->EnemyActive) {
                    // The button is pressed and released within one call, so an enemy that stays
                    // in reach gets a fresh press the next time.
                    strike.PointerDown();
                    strike.PointerUp();
                }
                return false;
            },
            90);
        ASSERT_TRUE(left) << "the level ended";
        EXPECT_GE(kills, target);
        EXPECT_TRUE(game::GameManager::lastRun.LevelCompleted);
    }
}

}  // namespace
