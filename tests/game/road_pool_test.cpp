// The endless road: ten copies of the level's road set laid end to end, each
// jumping to the front once the camera has left it two lengths behind, and
// carrying the baked lighting of the piece it was copied from.

#include "scene_fixture.h"

#include <game/combat/pickups.h>
#include <game/level/game_manager.h>
#include <game/level/road_pooling.h>
#include <game/scenes/scenes.h>

#include <engine/physics.h>
#include <engine/render.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::MeshRenderer;
using engine::Object;
using engine::Vec3;
using engine::World;
using game::VX_RoadPooling;
using game::VX_SetLightmapsManually;

// The values stand in slot order, not by distance: a copy that jumped shows its new z at its old
// index, so {1000, 100, 200, ...} says that copy 0 moved.
std::vector<float> CopyZ(const VX_RoadPooling& pool) {
    std::vector<float> z;
    for (const Object* road : pool.roads) z.push_back(road->Position().z);
    return z;
}

// Build may run several times in one test; each run loads a new scene and refills camera and pool,
// so a pointer kept from an earlier Build belongs to the earlier scene.
class RoadPoolTest : public test::SceneFixture {
protected:
    // Three road sets of length 100 at the origin (set n has a "Surface" of
    // mesh road_<n> with light-map index n), a camera at z 0 and the pool.
    void Build(int level, Vec3 setPosition = {}) {
        // The level must be in the store before the scene loads, because the pool is expected to
        // have chosen its set by the time Build returns.
        store.SetInt("SelectedLevel", level);
        LoadTestScene(
            [=, this](World& w, engine::Scene&) {
                camera = &w.CreateObject("Camera");
                camera->Add<engine::Camera>();
                Object& setsParent = w.CreateObject("RoadSets");
                pool = &w.CreateObject("RoadPool").Add<VX_RoadPooling>();
                // The mesh suffix is a letter, 'a' + n: set 2 has mesh road_c, light-map index 2
                // and scale 1 + 2 * 0.25 = 1.5. No two sets share a value, so a copy shows which
                // set it came from.
                for (int n = 0; n < 3; ++n) {
                    Object& set = w.CreateObject("RoadSet" + std::to_string(n), &setsParent);
                    set.SetLocalPosition(setPosition);
                    auto& surface = w.CreateObject("Surface", &set).Add<MeshRenderer>();
                    surface.mesh = std::string("road_") + static_cast<char>('a' + n);
                    surface.lightmapIndex = n;
                    surface.lightmapScale = 1 + n * 0.25f;
                    // AllRoads and RoadLengths are filled in step: entry n of one belongs to entry
                    // n of the other.
                    pool->AllRoads.push_back(&set);
                    pool->RoadLengths.push_back(100);
                }
                // Set 0 goes in whatever the level is; for level 2 the pool has to replace it with
                // set 1, which the first test checks.
                pool->roadObjects.push_back({pool->AllRoads[0]});
            },
            "Road" + std::to_string(++builds));
    }
    Object* camera = nullptr;
    VX_RoadPooling* pool = nullptr;
    // Counted up before use, so the scenes are named Road1, Road2 and so on, and a repeated Build
    // never reuses a name within one test.
    int builds = 0;
};

// The expected set is (level - 1) % 3: level 13 gives 12 % 3 = 0 and level 20 gives 19 % 3 = 1.
TEST_F(RoadPoolTest, ThreeRoadSetsTakeTurnsByLevel) {
    struct Case { int level; int set; };
    for (Case c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 0}, Case{5, 1}, Case{6, 2}, Case{7, 0}, Case{13, 0},
                   Case{18, 2}, Case{19, 0}, Case{20, 1}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Build(c.level);
        EXPECT_EQ(pool->SelLevel, c.level);
        EXPECT_EQ(VX_RoadPooling::RoadSetOfLevel(c.level), c.set);
        EXPECT_EQ(pool->roadObjects[0].roadObject, pool->AllRoads[c.set]);
        ASSERT_EQ(pool->roads.size(), 10u);
        const std::string mesh = std::string("road_") + static_cast<char>('a' + c.set);
        for (const Object* road : pool->roads) {
            EXPECT_TRUE(road->ActiveInHierarchy());
            // A copy bears its template's exact name, with no suffix, so a name lookup can't tell
            // the ten copies apart.
            EXPECT_EQ(road->Name(), pool->AllRoads[c.set]->Name());
            EXPECT_EQ(road->FindChild("Surface")->Get<MeshRenderer>()->mesh, mesh);
        }
        // Build leaves the templates active, so the pool must switch them off itself; a template
        // left on would lie in the same place as the first copy.
        for (const Object* set : pool->AllRoads) EXPECT_FALSE(set->ActiveSelf()) << "only the copies are seen";
    }
}

TEST_F(RoadPoolTest, TenCopiesStandEndToEndUnderAllRoads) {
    Build(4);
    EXPECT_EQ(CopyZ(*pool), (std::vector<float>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900}));
    // One entry, matching the single entry of roadObjects, not the three of RoadLengths.
    EXPECT_EQ(pool->roadLength, std::vector<float>{100});
    Object* allRoads = world->Find("All Roads");
    ASSERT_NE(allRoads, nullptr);
    // With the parent at the origin, its position adds no offset to the copies under it.
    EXPECT_EQ(allRoads->Position(), Vec3{});
    EXPECT_EQ(allRoads->Children().size(), 10u);
    for (const Object* road : pool->roads) EXPECT_EQ(road->Parent(), allRoads);
}

// The template is off the origin on all three axes so that each rule shows: later copies get x 0
// instead of 3, keep y -0.5, and count z on from 20, which puts copy 9 at 920.
TEST_F(RoadPoolTest, LaterCopiesMoveToTheRoadsAxisAndKeepTheirHeight) {
    Build(1, {3, -0.5f, 20});
    ASSERT_EQ(pool->roads.size(), 10u);
    EXPECT_EQ(pool->roads[0]->Position(), (Vec3{3, -0.5f, 20})) << "the first copy keeps the template's place";
    for (size_t j = 1; j < pool->roads.size(); ++j)
        EXPECT_EQ(pool->roads[j]->Position(), (Vec3{0, -0.5f, 20 + 100.0f * j}));
}

TEST_F(RoadPoolTest, ACopyJumpsToTheFrontOnceTheCameraIsTwoLengthsPastIt) {
    Build(1);
    Step(10);
    EXPECT_EQ(CopyZ(*pool), (std::vector<float>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900}))
        << "a camera standing still moves nothing";
    // A copy jumps when the camera's z is greater than the copy's z plus two lengths. For copy 0
    // that limit is 0 + 200, so 200 leaves it in place and 200.5 moves it by ten lengths, from 0
    // to 1000.
    camera->SetPosition({0, 3, 200});
    Step();
    EXPECT_EQ(pool->roads[0]->Position().z, 0) << "exactly two lengths past is not past";
    camera->SetPosition({0, 3, 200.5f});
    Step();
    EXPECT_EQ(CopyZ(*pool), (std::vector<float>{1000, 100, 200, 300, 400, 500, 600, 700, 800, 900}));
    // One frame moves two copies: copies 1 and 2 have limits 300 and 400, both below 450, while
    // copy 3 has limit 500 and stays.
    camera->SetPosition({0, 3, 450});
    Step();
    EXPECT_EQ(CopyZ(*pool), (std::vector<float>{1000, 1100, 1200, 300, 400, 500, 600, 700, 800, 900}));
    // At z 5000 every copy would be far past its limit, so only the cleared flag can hold copy 3
    // at 300.
    pool->animateNow = false;
    camera->SetPosition({0, 3, 5000});
    Step();
    EXPECT_EQ(pool->roads[3]->Position().z, 300) << "a stopped pool moves nothing";
}

// The camera moves 7.5 a frame, far less than one length, so the pool has many frames to keep up
// with each piece.
TEST_F(RoadPoolTest, ARideFarAlongAlwaysHasRoadUnderAndAheadOfTheCamera) {
    Build(2);
    for (float z = 0; z < 5000; z += 7.5f) {
        camera->SetPosition({0, 3, z});
        Step();
        float lowest = 1e9f, highest = -1e9f;
        for (float copy : CopyZ(*pool)) {
            lowest = std::min(lowest, copy);
            highest = std::max(highest, copy);
        }
        // The 50 is half a length, which treats a copy's position as the middle of its piece.
        ASSERT_LE(lowest - 50, z) << "road under the camera at z " << z;
        // The least road lies ahead just before a jump, with the camera at lowest + 200: highest +
        // 50 is then lowest + 950, which is z + 750 and leaves 50 to spare.
        ASSERT_GE(highest + 50, z + 700) << "road ahead of the camera at z " << z;
        // Ten copies 100 apart have nine gaps between them, hence 900; a jump of any other
        // distance than ten lengths would change the span.
        ASSERT_FLOAT_EQ(highest - lowest, 900) << "the chain stays unbroken";
    }
}

// ---- light maps ------------------------------------------------------------------------------------

TEST_F(RoadPoolTest, EachCopyCarriesTheTemplatesLightMapsInHierarchyOrder) {
    // Level 3 uses set 2, whose index 2 and scale 1.5 differ from those of set 0, the entry Build
    // put into the pool.
    Build(3);
    const MeshRenderer& reference = *pool->AllRoads[2]->FindChild("Surface")->Get<MeshRenderer>();
    for (const Object* road : pool->roads) {
        const MeshRenderer& r = *road->FindChild("Surface")->Get<MeshRenderer>();
        EXPECT_EQ(r.lightmapIndex, reference.lightmapIndex);
        EXPECT_FLOAT_EQ(r.lightmapScale, reference.lightmapScale);
    }
    // Build creates no object of this name, so finding it shows that copying the light maps made
    // it.
    EXPECT_NE(world->Find("SetLightmaps"), nullptr) << "made on first use";
}

TEST_F(RoadPoolTest, AligningLightMapsPairsRenderersByHierarchyOrder) {
    Build(1);
    // Odd parts become the parent of those that follow: parts 0 and 1 hang under the root, 2 and 3
    // under part 1. Walking down the tree still meets them in order of creation, so renderer i is
    // part i.
    auto tree = [&](const char* name, std::vector<int> indices) {
        Object& root = world->CreateObject(name);
        Object* parent = &root;
        for (size_t i = 0; i < indices.size(); ++i) {
            Object& part = world->CreateObject(std::string(name) + std::to_string(i), parent);
            auto& r = part.Add<MeshRenderer>();
            r.lightmapIndex = indices[i];
            r.lightmapScale = static_cast<float>(indices[i]) / 10;
            if (i % 2) parent = &part;  // some nested, some side by side
        }
        return &root;
    };
    Object* reference = tree("Reference", {4, 5, 6});
    // One part more than the reference, to cover a target that has renderers left over after the
    // pairs run out.
    Object* target = tree("Target", {-1, -1, -1, -1});
    VX_SetLightmapsManually& lightmaps = VX_SetLightmapsManually::Instance(*world);
    EXPECT_EQ(&lightmaps, &VX_SetLightmapsManually::Instance(*world)) << "one shared instance";
    lightmaps.AlignLightmaps(*reference, *target);
    std::vector<MeshRenderer*> renderers;
    target->GetAllInChildren(renderers);
    ASSERT_EQ(renderers.size(), 4u);
    EXPECT_EQ(renderers[0]->lightmapIndex, 4);
    EXPECT_EQ(renderers[1]->lightmapIndex, 5);
    EXPECT_EQ(renderers[2]->lightmapIndex, 6);
    EXPECT_FLOAT_EQ(renderers[2]->lightmapScale, 0.6f);
    EXPECT_EQ(renderers[3]->lightmapIndex, -1) << "a renderer with no counterpart keeps its own";
}

// ---- the game scene -------------------------------------------------------------------------------------

class RoadGameSceneTest : public test::SceneFixture {
protected:
    // The data is loaded in the initializer list because the constructor's body already hands it
    // to RegisterScenes.
    RoadGameSceneTest() : data(game::LoadGameData(game::DefaultAssetDir())) {
        game::RegisterGameTypes();
        game::RegisterScenes(*world, data);
    }
    void StartLevel(int level) {
        store.SetInt("SelectedLevel", level);
        // LoadScene leaves the change pending; applying it here brings the scene up without
        // running a frame, so a test that needs one calls Step itself.
        world->LoadScene("Game");
        world->ApplyPendingSceneChange();
    }
    game::GameData data;
};

TEST_F(RoadGameSceneTest, TheLevelRidesOnThePoolOfItsRoadSet) {
    // Levels 1 to 3 cover each set once, and 14 checks the wrap: 13 % 3 = 1.
    for (int level : {1, 2, 3, 14}) {
        SCOPED_TRACE("level " + std::to_string(level));
        StartLevel(level);
        auto* pool = world->FindComponent<VX_RoadPooling>();
        ASSERT_NE(pool, nullptr);
        ASSERT_EQ(pool->roads.size(), static_cast<size_t>(data.extras.road.poolSize));
        const game::RoadSetDef& set = data.extras.road.sets[(level - 1) % 3];
        for (size_t j = 0; j < pool->roads.size(); ++j) {
            const Object& road = *pool->roads[j];
            EXPECT_FLOAT_EQ(road.Position().z, set.length * j);
            EXPECT_EQ(road.Tag(), "street");
            EXPECT_EQ(road.Layer(), 9);
            const auto* box = road.Get<engine::BoxCollider>();
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(box->isTrigger);
            EXPECT_FLOAT_EQ(box->size.y, 2) << "a thick slab, so nothing tunnels through";
            EXPECT_FLOAT_EQ(box->size.z, set.length);
            // Half the height above the centre must be 0, so a box of height 2 has its centre at y
            // -1.
            EXPECT_FLOAT_EQ(box->center.y + box->size.y / 2, 0) << "its top is the road surface";
            EXPECT_EQ(road.FindChild("Surface")->Get<MeshRenderer>()->mesh, set.mesh);
        }
    }
}

TEST_F(RoadGameSceneTest, EveryRoadCopyShowsOneCoinGroupPerPackAndItsBoosters) {
    StartLevel(2);
    Step();
    auto* pool = world->FindComponent<VX_RoadPooling>();
    ASSERT_NE(pool, nullptr);
    for (const Object* road : pool->roads) {
        for (size_t p = 0; p < data.extras.road.coinPacks.size(); ++p) {
            // Names count from 1 and the data from 0: entry 0 is CoinsPack1. The boosters below
            // follow the same rule.
            const Object* pack = road->FindChild("CoinsPack" + std::to_string(p + 1));
            ASSERT_NE(pack, nullptr);
            int shown = 0;
            // Each active group adds 1, so the sum checks that exactly one is shown without fixing
            // which.
            for (const Object* group : pack->Children()) shown += group->ActiveSelf();
            EXPECT_EQ(shown, 1);
            const auto* coins = pack->Get<game::SetCoinsPack>();
            EXPECT_EQ(coins->CoinsSet.size(), data.extras.road.coinPacks[p].groups.size());
            // Copying a road must point the component at the copied groups; pointers left on the
            // template would switch groups that nobody sees.
            for (const Object* group : coins->CoinsSet) EXPECT_EQ(group->Parent(), pack) << "the copy's own groups";
        }
        for (size_t b = 0; b < data.extras.road.boosters.size(); ++b) {
            const Object* booster = road->FindChild("BoosterPickup" + std::to_string(b + 1));
            ASSERT_NE(booster, nullptr);
            // The same holds for the booster's pointer, which must lead to the child of this very
            // copy.
            EXPECT_EQ(booster->Get<game::BoosterHandler>()->Booster, booster->FindChild("Boost"));
        }
    }
}

}  // namespace
