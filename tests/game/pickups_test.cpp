// Pickups and small effects on the road: coins that fly away and come back,
// coin groups drawn per section, boosters that hide for a while once taken,
// the spinner, the win celebration, and the pick-up volume that calls them.

#include "scene_fixture.h"

#include <game/combat/pickups.h>
#include <game/combat/traffic_car.h>
#include <game/level/game_manager.h>
#include <game/level/level_data.h>
#include <game/core/widgets.h>
#include <game/scenes/scenes.h>

#include <engine/audio.h>
#include <engine/physics.h>
#include <engine/render.h>
#include <engine/tween.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Object;
using engine::Vec3;
using engine::World;

// A kinematic box that game code moves about, tagged as the test needs.
Object& CreateToucher(World& w, const std::string& tag) {
    Object& o = w.CreateObject("Toucher");
    o.SetTag(tag);
    // Parked 100 units behind the origin, clear of the spots the tests place pick-ups on, so no
    // contact begins until a test moves it.
    o.SetPosition({0, 0, -100});
    auto& body = o.Add<engine::RigidBody>();
    // A kinematic body is not pushed or pulled by the simulation, so the toucher stays exactly
    // where SetPosition put it and contacts depend on the test alone.
    body.isKinematic = true;
    body.useGravity = false;
    o.Add<engine::BoxCollider>().size = {1, 1, 1};
    return o;
}

// `local` is relative to `parent`, or a world position when `parent` is null. The trigger box
// reports an overlap without blocking the toucher.
Object& CreateCoin(World& w, Object* parent, Vec3 local) {
    Object& coin = w.CreateObject("Coin", parent);
    coin.SetLocalPosition(local);
    auto& box = coin.Add<engine::BoxCollider>();
    box.size = {1.2f, 1.2f, 1.2f};
    box.isTrigger = true;
    coin.Add<game::AddCoins>();
    return coin;
}

class PickupTest : public test::SceneFixture {
protected:
    // Drops the scene argument that the builders here don't need and gives each build its own
    // scene name ("Pickups1", "Pickups2" and so on), so one test can build repeatedly in a loop.
    // Builders may capture locals by reference only if they run before the test body leaves that
    // scope.
    void Build(std::function<void(World&)> build) {
        LoadTestScene([build = std::move(build)](World& w, engine::Scene&) { build(w); },
                      "Pickups" + std::to_string(++builds));
    }
    // Puts `toucher` on `at` for a few frames, then takes it far away.
    void Touch(Object& toucher, Vec3 at) {
        // Three frames inside and three outside: the whole call costs six frames, which tests with
        // exact timing must subtract from their next wait.
        toucher.SetPosition(at);
        Step(3);
        toucher.SetPosition({0, 0, -100});
        Step(3);
    }
    int builds = 0;
};

// ---- coins ----------------------------------------------------------------------------------------

TEST_F(PickupTest, ACoinTouchedByThePlayerFliesUpShrinksAndComesBackAfterThreeSeconds) {
    Object *coin = nullptr, *player = nullptr;
    Build([&](World& w) {
        Object& road = w.CreateObject("Road");
        // Offsetting the road separates the two spaces: the coin's local place is (2, 1, 0) while
        // its world place is (2, 1, 50). A mix-up of the two would show in the z values checked
        // below.
        road.SetPosition({0, 0, 50});
        coin = &CreateCoin(w, &road, {2, 1, 0});
        player = &CreateToucher(w, "Player");
    });
    Step();
    EXPECT_EQ(coin->Get<game::AddCoins>()->initpos, (Vec3{2, 1, 0}));
    Touch(*player, {2, 1, 50});
    EXPECT_TRUE(world->GetTweens().IsTweening(*coin));

    // Halfway through the eased flight toward (world x + 5, world y + 200, its own z), in its parent's space.
    Step(90 - 6);
    // The road is shifted along z only, so world and local x and y agree: x goes from 2 to 7 and
    // is 4.5 halfway, y goes from 1 to 201 and is 101 halfway. The tolerances absorb the frame or
    // so between the touch and the start of the flight.
    EXPECT_NEAR(coin->LocalPosition().x, 2 + 2.5f, 0.2f);
    EXPECT_NEAR(coin->LocalPosition().y, 1 + 100, 3);
    EXPECT_FLOAT_EQ(coin->LocalPosition().z, 0);
    EXPECT_NEAR(coin->LocalScale().x, 0.5f, 0.02f);
    EXPECT_NEAR(coin->LocalScale().y, 0.5f, 0.02f);
    // Only x and y shrink, from 1 towards 0; z keeps its full scale.
    EXPECT_FLOAT_EQ(coin->LocalScale().z, 1);

    // The second half of the three seconds, then three spare frames because the flight began a
    // little after the toucher was placed.
    StepSeconds(1.5f);
    Step(3);
    EXPECT_FALSE(world->GetTweens().IsTweening(*coin));
    // Compared exactly, so the coin has to be put back on its recorded start values and not merely
    // end up near them.
    EXPECT_EQ(coin->LocalPosition(), (Vec3{2, 1, 0}));
    EXPECT_EQ(coin->LocalScale(), Vec3::One());
    EXPECT_TRUE(coin->ActiveSelf()) << "the coin stays, back in place";

    Touch(*player, {2, 1, 50});
    EXPECT_TRUE(world->GetTweens().IsTweening(*coin)) << "touchable again";
}

TEST_F(PickupTest, OnlyAColliderTaggedPlayerMovesACoin) {
    // The lower-case "player" shows that the tag comparison is case-sensitive.
    for (const char* tag : {"Untagged", "Enemy", "player", "Player"}) {
        SCOPED_TRACE(tag);
        Object *coin = nullptr, *toucher = nullptr;
        // A new coin for each tag, so a flight begun for one tag cannot be mistaken for the result
        // of another.
        Build([&](World& w) {
            coin = &CreateCoin(w, nullptr, {0, 1, 0});
            toucher = &CreateToucher(w, tag);
        });
        Step();
        Touch(*toucher, {0, 1, 0});
        // The tag is wrapped in a std::string because comparing two char pointers with == would
        // compare addresses, not text.
        EXPECT_EQ(world->GetTweens().IsTweening(*coin), std::string(tag) == "Player");
    }
}

TEST_F(PickupTest, StayingOnACoinStartsItsFlightOnlyOnce) {
    Object *coin = nullptr, *player = nullptr;
    Build([&](World& w) {
        coin = &CreateCoin(w, nullptr, {0, 1, 0});
        player = &CreateToucher(w, "Player");
    });
    Step();
    // The toucher follows the coin up for a moment: still inside, no new entry.
    player->SetPosition({0, 1, 0});
    Step(2);
    const int tweens = world->GetTweens().ActiveCount();
    EXPECT_EQ(tweens, 2) << "one move and one scale";
    for (int i = 0; i < 5; ++i) {
        // Moved onto the coin before every step, so the overlap lasts although the coin is
        // climbing. A flight started again on top of the first would raise the tween count above
        // two.
        player->SetPosition(coin->Position());
        Step();
    }
    EXPECT_EQ(world->GetTweens().ActiveCount(), tweens);
}

// ---- coin packs ----------------------------------------------------------------------------------------

TEST_F(PickupTest, APackShowsOneGroupAndMakesItsActiveCollidersTriggers) {
    Object *pack = nullptr, *hiddenCoin = nullptr;
    Build([&](World& w) {
        pack = &w.CreateObject("Pack");
        auto& coins = pack->Add<game::SetCoinsPack>();
        Object& group = w.CreateObject("Group", pack);
        for (int i = 0; i < 3; ++i) {
            Object& coin = w.CreateObject("Coin", &group);
            coin.Add<engine::BoxCollider>();
        }
        hiddenCoin = group.Children()[2];
        // Switched off before the pack starts, so the pack must leave this coin out when it
        // gathers colliders: three coins minus this one gives the two expected below.
        hiddenCoin->SetActive(false);
        coins.CoinsSet.push_back(&group);
    });
    Step();
    auto* coins = pack->Get<game::SetCoinsPack>();
    EXPECT_TRUE(coins->CoinsSet[0]->ActiveSelf()) << "a single group is always the one shown";
    ASSERT_EQ(coins->CoinsCollider.size(), 2u) << "the colliders of its active parts";
    for (engine::BoxCollider* box : coins->CoinsCollider) EXPECT_TRUE(box->isTrigger);
    EXPECT_FALSE(hiddenCoin->Get<engine::BoxCollider>()->isTrigger);
}

TEST_F(PickupTest, EachOfNGroupsIsShownWithProbabilityOneInN) {
    constexpr int kPacks = 900, kGroups = 3;
    std::vector<game::SetCoinsPack*> packs;
    // Seeded before the scene is built, and so before any pack draws its group; the fixed seed
    // makes the counts the same on each run.
    game::SetCoinsPack::SeedRandom(12345);
    Build([&](World& w) {
        for (int p = 0; p < kPacks; ++p) {
            Object& pack = w.CreateObject("Pack");
            auto& coins = pack.Add<game::SetCoinsPack>();
            for (int g = 0; g < kGroups; ++g) coins.CoinsSet.push_back(&w.CreateObject("Group", &pack));
            packs.push_back(&coins);
        }
    });
    Step();
    // Each count is binomial with 900 draws at 1/3: the mean is 300 and the deviation is sqrt(900
    // * 1/3 * 2/3), about 14.1, so five deviations come to roughly 70.
    int counts[kGroups] = {};
    for (game::SetCoinsPack* pack : packs) {
        int shown = -1, active = 0;
        for (int g = 0; g < kGroups; ++g)
            if (pack->CoinsSet[g]->ActiveSelf()) shown = g, ++active;
        // Must stay an ASSERT: with no active group `shown` is still -1, and the next line would
        // index outside the array.
        ASSERT_EQ(active, 1);
        ++counts[shown];
    }
    // 300 expected each; five standard deviations (about 14) either way.
    for (int g = 0; g < kGroups; ++g) EXPECT_NEAR(counts[g], kPacks / kGroups, 70) << "group " << g;
}

TEST_F(PickupTest, ADrawnGroupThatIsMissingShowsNoGroup) {
    Object* pack = nullptr;
    Build([&](World& w) {
        pack = &w.CreateObject("Pack");
        // With a null as the sole entry the draw can pick nothing else, so starting the pack has
        // to cope with a missing group.
        pack->Add<game::SetCoinsPack>().CoinsSet.push_back(nullptr);
        w.CreateObject("Stray", pack);
    });
    Step();
    EXPECT_TRUE(pack->Get<game::SetCoinsPack>()->CoinsCollider.empty());
}

// ---- boosters --------------------------------------------------------------------------------------------

class BoosterTest : public PickupTest {
protected:
    // The settings are shared by the whole program, so they are emptied here to keep one test's
    // clips from reaching the next.
    ~BoosterTest() override { game::VX_TarvoProperties::Set({}); }
    void BuildBooster(float disableTime) {
        Build([=, this](World& w) {
            Object& pickup = w.CreateObject("BoosterPickup");
            pickup.SetPosition({0, 1, 0});
            booster = &pickup.Add<game::BoosterHandler>();
            booster->disableTime = disableTime;
            box = &pickup.Add<engine::BoxCollider>();
            box->size = {2, 2, 2};
            box->isTrigger = true;
            // Bound by operation name, so a touch takes the same route as in a scene: the trigger
            // box, the volume's onEnter list, then the booster.
            pickup.Add<game::PickUpVolume>().onEnter.push_back(game::Bind(*booster, "AddBoosterCount"));
            // Created after the booster was added, so the booster can find this child only once it
            // starts, which the Step() below brings about.
            visible = &w.CreateObject("Boost", &pickup);
            player = &CreateToucher(w, "Player");
        });
        Step();
    }
    // These point into the most recently built scene; BuildBooster sets all four again each time.
    game::BoosterHandler* booster = nullptr;
    engine::BoxCollider* box = nullptr;
    Object *visible = nullptr, *player = nullptr;
};

TEST_F(BoosterTest, ATakenBoosterHidesAfterItsDelayForTwoSecondsThenComesBack) {
    BuildBooster(0.5f);
    EXPECT_EQ(booster->Booster, visible) << "the child named Boost, found when it starts";
    player->SetPosition({0, 1, 0});
    Step(3);
    player->SetPosition({0, 0, -100});
    // The three frames already spent on the touch are taken off, so this lands about 0.4 s after
    // it, 0.1 s short of the delay. The wait of up to 0.2 s that follows then spans the 0.5 s
    // mark.
    StepSeconds(0.4f - 3 * test::kFrame);
    EXPECT_TRUE(visible->ActiveSelf()) << "still shown during disableTime";
    EXPECT_TRUE(box->Enabled());
    ASSERT_TRUE(StepUntil([&] { return !visible->ActiveSelf(); }, 0.2f));
    EXPECT_FALSE(box->Enabled()) << "hidden and untouchable";
    // Stops 0.1 s short of the two hidden seconds, so both a return that is too early and one that
    // is too late fail.
    StepSeconds(1.9f);
    EXPECT_FALSE(visible->ActiveSelf());
    ASSERT_TRUE(StepUntil([&] { return visible->ActiveSelf(); }, 0.2f));
    EXPECT_TRUE(box->Enabled());
}

TEST_F(BoosterTest, WhileHiddenTheBoosterCannotBeTakenAgain) {
    BuildBooster(0);
    player->SetPosition({0, 1, 0});
    StepSeconds(1);
    ASSERT_FALSE(visible->ActiveSelf());
    player->SetPosition({0, 0, -100});
    Step(3);
    player->SetPosition({0, 1, 0});
    StepSeconds(0.5f);
    // The toucher leaves about 1.5 s after the first take, before the collider comes back at 2 s;
    // still standing there, it could count as a new entry.
    player->SetPosition({0, 0, -100});
    EXPECT_TRUE(StepUntil([&] { return visible->ActiveSelf(); }, 1.0f)) << "shown again 2 s after the first take";
    StepSeconds(1);
    EXPECT_TRUE(visible->ActiveSelf()) << "the touch while hidden started nothing";
}

TEST_F(BoosterTest, APickUpCallWhileASequenceRunsStartsAnotherAlongsideIt) {
    BuildBooster(0.2f);
    booster->AddBoosterCount();
    StepSeconds(2.1f);
    ASSERT_FALSE(visible->ActiveSelf());
    // Called directly because the collider is off by now and a touch would not get through.
    // Counting from the first call, this one comes at 2.1 s, so its hide is due at 2.3 s and its
    // show at 4.3 s.
    booster->AddBoosterCount();
    // The window closes at 2.25 s, before the second sequence hides the booster again, so the
    // short visible gap cannot be missed.
    EXPECT_TRUE(StepUntil([&] { return visible->ActiveSelf(); }, 0.15f)) << "the first shows it at 2.2 s";
    EXPECT_TRUE(StepUntil([&] { return !visible->ActiveSelf(); }, 0.15f)) << "the second hides it at 2.3 s";
    StepSeconds(1.8f);
    EXPECT_FALSE(visible->ActiveSelf());
    EXPECT_TRUE(StepUntil([&] { return visible->ActiveSelf(); }, 0.3f)) << "and shows it at 4.3 s";
}

TEST_F(BoosterTest, ThePickUpSoundIsTheNinthMainMenuClipPlayedOnceOnItsOwnSource) {
    struct Case { int clips; bool sound; };
    for (Case c : {Case{9, true}, Case{12, true}, Case{8, false}, Case{0, false}}) {
        SCOPED_TRACE(std::to_string(c.clips) + " clips");
        game::VX_TarvoProperties settings;
        for (int i = 0; i < c.clips; ++i) {
            // Names count from zero, so the ninth clip is "clip8". Eight clips end at "clip7" and
            // leave nothing to play.
            settings.mainMenuClips.push_back("clip" + std::to_string(i));
            world->GetAudio().Clip(settings.mainMenuClips.back(), 0.5f);
        }
        game::VX_TarvoProperties::Set(settings);
        BuildBooster(0);
        booster->AddBoosterCount();
        Step();
        Object* sound = booster->GetObject().FindChild("Main Menu Soundtrack");
        EXPECT_FALSE(visible->ActiveSelf()) << "hiding happens with or without a sound";
        ASSERT_EQ(sound != nullptr, c.sound);
        // The assertion above has already confirmed that this case expects no sound, so there is
        // no source to inspect.
        if (!sound) continue;
        const auto* source = sound->Get<engine::AudioSource>();
        EXPECT_EQ(source->clip, world->GetAudio().FindClip("clip8"));
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_FALSE(source->loop);
        EXPECT_FLOAT_EQ(source->volume, 1);
        StepSeconds(0.7f);
        EXPECT_EQ(booster->GetObject().FindChild("Main Menu Soundtrack"), nullptr) << "removed once played";
    }
}

// ---- spinner and celebration ---------------------------------------------------------------------------------

TEST_F(PickupTest, ASpinnerTurnsAboutItsOwnAxesAtItsRateTimesItsFactor) {
    struct Case { int speed, x, y, z; Vec3 axis; float degreesPerSecond; };
    // The expected rate is speed times the one nonzero factor: 2 * 45 = 90, 3 * 10 = 30 and -1 *
    // 60 = -60 degrees per second, where a negative speed turns backwards.
    for (Case c : {Case{0, 0, 90, 0, Vec3::Up(), 0}, Case{1, 0, 90, 0, Vec3::Up(), 90},
                   Case{2, 0, 45, 0, Vec3::Up(), 90}, Case{3, 10, 0, 0, Vec3::Right(), 30},
                   Case{-1, 0, 0, 60, Vec3::Forward(), -60}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed);
        Object* spinner = nullptr;
        Build([&](World& w) {
            Object& tilted = w.CreateObject("Tilted");
            // The tilted parent makes the spinner's own axes differ from the world's, so turning
            // about the world's up axis would give a different local rotation and fail.
            tilted.SetRotation(engine::Quat::Euler(0, 0, 30));
            spinner = &w.CreateObject("Spinner", &tilted);
            auto& r = spinner->Add<game::Rotate>();
            r.speed = c.speed;
            r.xRotation = c.x;
            r.yRotation = c.y;
            r.zRotation = c.z;
        });
        Step();
        const engine::Quat before = spinner->LocalRotation();
        StepSeconds(0.5f);
        // Multiplying on the right applies the turn in the spinner's own frame. Half a second at
        // 90 degrees per second gives 45 degrees.
        const engine::Quat expected = before * engine::Quat::AngleAxis(c.degreesPerSecond * 0.5f, c.axis);
        EXPECT_LT(engine::Angle(spinner->LocalRotation(), expected), 0.5f);
    }
}

TEST_F(PickupTest, ASpinnerRestsWhileNothingIsDrawnAndTurnsOnWhenDrawingStarts) {
    Object* spinner = nullptr;
    Build([&](World& w) {
        spinner = &w.CreateObject("Spinner");
        // The speed is left at its default; the 45 degrees expected after half a second of drawing
        // (90 * 0.5) hold only while that default is 1.
        spinner->Add<game::Rotate>().yRotation = 90;
    });
    world->SetDrawing(false);
    StepSeconds(0.5f);
    EXPECT_LT(engine::Angle(spinner->LocalRotation(), engine::Quat::Identity()), 1e-3f) << "headless: no spin";
    world->SetDrawing(true);
    StepSeconds(0.5f);
    EXPECT_NEAR(engine::Angle(spinner->LocalRotation(), engine::Quat::Identity()), 45, 1) << "drawn: it turns";
}

TEST_F(PickupTest, TheCelebrationSwitchesItsEffectsOnThreeTenthsOfASecondApart) {
    std::vector<Object*> effects;
    Object* celebration = nullptr;
    Build([&](World& w) {
        celebration = &w.CreateObject("Celebration");
        auto& win = celebration->Add<game::WinPartiles>();
        for (int i = 0; i < 3; ++i) {
            Object& effect = w.CreateObject("Effect" + std::to_string(i), celebration);
            effect.SetActive(false);
            win.AllParticles.push_back(&effect);
            effects.push_back(&effect);
        }
        // Inactive from the start, so the five steps below must not set the sequence going;
        // switching the object on is what starts it.
        celebration->SetActive(false);
    });
    Step(5);
    for (Object* e : effects) EXPECT_FALSE(e->ActiveSelf()) << "nothing before it starts";
    celebration->SetActive(true);
    // -1 marks an effect not seen on yet, so only the first frame in which it is active gets
    // recorded.
    std::vector<double> onAt(3, -1);
    const double start = world->GetTime().time;
    for (int frame = 0; frame < 60; ++frame) {
        Step();
        for (int i = 0; i < 3; ++i)
            if (onAt[i] < 0 && effects[i]->ActiveSelf()) onAt[i] = world->GetTime().time - start;
    }
    EXPECT_NEAR(onAt[0], test::kFrame, 1e-4) << "the first at once, in the frame it starts";
    // Effects can only appear on whole frames, so a tolerance of half a frame rejects a gap that
    // is even one frame off.
    EXPECT_NEAR(onAt[1] - onAt[0], 0.3, test::kFrame / 2);
    EXPECT_NEAR(onAt[2] - onAt[1], 0.3, test::kFrame / 2);
}

// ---- pick-up volumes in copied trees ---------------------------------------------------------------------------------

TEST_F(BoosterTest, ACopiedPickUpVolumeCallsTheCopysOwnBooster) {
    BuildBooster(0);
    // Placed 40 units from the original, so touching the copy cannot also touch the original's
    // box.
    Object& copy = world->Instantiate(booster->GetObject(), {0, 1, 40}, {});
    Step();
    auto* copied = copy.Get<game::BoosterHandler>();
    ASSERT_NE(copied, booster);
    EXPECT_EQ(copied->Booster, copy.FindChild("Boost"));
    // The copied binding has to point at the copy's booster. If it kept the original target,
    // touching the copy would hide the wrong pick-up.
    EXPECT_EQ(copy.Get<game::PickUpVolume>()->onEnter[0].op.target, copied);
    Touch(*player, {0, 1, 40});
    EXPECT_FALSE(copy.FindChild("Boost")->ActiveSelf());
    EXPECT_TRUE(visible->ActiveSelf()) << "the original was not touched";
}

// ---- the game scene -------------------------------------------------------------------------------------

class CelebrationGameSceneTest : public test::SceneFixture {
protected:
    // The types are registered before the scenes, and both before a test loads one. The data is
    // kept as a member because the test also reads its expected effect count from it.
    CelebrationGameSceneTest() : data(game::LoadGameData(game::DefaultAssetDir())) {
        game::RegisterGameTypes();
        game::RegisterScenes(*world, data);
    }
    game::GameData data;
};

TEST_F(CelebrationGameSceneTest, EveryFinishCelebrationSwitchesItsEffectsOnInTurnWhenShown) {
    // Stored before the scene is loaded, so the choice is already there when the game starts up.
    store.SetInt("SelectedLevel", 2);
    world->LoadScene("Game");
    // Carries out the requested load at once instead of at a later frame, so GameManager::instance
    // can be used on the next line.
    world->ApplyPendingSceneChange();
    game::GameManager& gm = *game::GameManager::instance;
    // Checks the celebration of each level, not just the selected one, before any is shown.
    for (Object* level : gm.Levels) {
        Object* celebration = level->Get<game::LevelData>()->FinishObject->Child(0);
        ASSERT_NE(celebration, nullptr);
        const auto* win = celebration->Get<game::WinPartiles>();
        ASSERT_NE(win, nullptr) << level->Name();
        EXPECT_EQ(win->AllParticles.size(), static_cast<size_t>(data.extras.celebration.effects));
        for (const Object* effect : win->AllParticles) EXPECT_FALSE(effect->ActiveSelf());
    }
    Object* celebration = gm.FinishPoint->Child(0);
    celebration->SetActive(true);  // as the finish does on a win
    const auto& effects = celebration->Get<game::WinPartiles>()->AllParticles;
    Step();
    EXPECT_TRUE(effects.front()->ActiveSelf());
    // Needs at least two effects in the data; with one, front and back would be the same object
    // and this would contradict the line above.
    EXPECT_FALSE(effects.back()->ActiveSelf());
    // The last effect is due after one spacing fewer than there are effects, so this wait leaves a
    // full spacing to spare: with three effects 0.3 s apart it is due at 0.6 s and the wait lasts
    // 0.9 s.
    StepSeconds(game::WinPartiles::kSpacingSeconds * effects.size());
    for (const Object* effect : effects) EXPECT_TRUE(effect->ActiveSelf());
}

}  // namespace
