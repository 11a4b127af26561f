// Whole rides on the "Game" scene: the bike rides forward on its own, the
// brake stops it, and the same inputs give the same world, bit for bit.

#include "game_fixture.h"

#include <game/combat/bike_control.h>
#include <game/level/game_manager.h>

#include <engine/physics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <unordered_set>

namespace {

using game::GameManager;

uint64_t Mix(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Every live object's pose and every body's velocity, in creation order.
// An object counts once however many components it holds, so a component
// added to an existing object (a presenter, say) leaves the hash of an
// unchanged world as it was.
uint64_t StateHash(const engine::World& world) {
    uint64_t h = 1469598103934665603ull;
    std::unordered_set<const engine::Object*> seen;
    for (engine::Component* c : world.LiveComponents()) {
        if (seen.insert(&c->GetObject()).second) {
            engine::Vec3 p = c->GetObject().Position();
            engine::Quat q = c->GetObject().Rotation();
            h = Mix(h, &p, sizeof p);
            h = Mix(h, &q, sizeof q);
        }
        if (auto* body = dynamic_cast<engine::RigidBody*>(c)) {
            engine::Vec3 v = body->Velocity();
            h = Mix(h, &v, sizeof v);
        }
    }
    return h;
}

using RideTest = test::GameFixture;

TEST_F(RideTest, TheBikeRidesForwardOnItsOwnAndTheBrakeStopsIt) {
    // Level 1 has no traffic to run into; its help panel is closed as a
    // player would, and its story board counts as seen.
    store.SetInt("popUp", 1);
    GameManager& gm = StartLevel(1);
    ASSERT_TRUE(StepUntil([&] { return gm.HelpPanel->ActiveSelf(); }, 3));
    gm.closeHelp();
    StepSeconds(10);
    game::BikeControl& bike = *gm.Bike_Control;
    const float z = bike.GetObject().Position().z;
    EXPECT_GT(z, 100) << "ten seconds of full throttle";
    EXPECT_GT(bike.speed, 80);
    EXPECT_GT(bike.currentGear, 1);
    EXPECT_NEAR(bike.GetObject().Position().x, 0, 2) << "riding straight keeps the lane";
    EXPECT_GT(bike.GetObject().Position().y, -0.5f) << "still on the road";

    // Held on, the brake stops the bike; the gearbox then goes into reverse
    // and the bike backs off, so the test looks for the stop.
    gm.Brake(true);
    float slowest = bike.speed;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        Step();
        slowest = std::min(slowest, bike.speed);
    }
    EXPECT_LT(slowest, 1) << "holding the brake stops the bike";
}

TEST_F(RideTest, TheSameRideTwiceGivesTheSameWorld) {
    auto ride = [this](int) {
        // A fresh world each time: nothing of the first ride may leak into the second.
        ResetWorld();
        StartLevel(4);
        for (int frame = 0; frame < 600; ++frame) {
            world->GetInput().acceleration.x = frame < 200 ? 0.3f : (frame < 400 ? -0.3f : 0.0f);
            // A crash into traffic may end the level on the way; the ride goes on on the results.
            if (GameManager* gm = GameManager::instance) {
                if (frame == 300) gm->Boost();
                if (frame == 450) gm->Brake(true);
            }
            Step();
        }
        return StateHash(*world);
    };
    uint64_t first = ride(1);
    uint64_t second = ride(2);
    EXPECT_EQ(first, second);
    // Printed so a change of structure can be checked against the build before it.
    std::printf("state hash %016llx\n", static_cast<unsigned long long>(first));
}

}  // namespace
