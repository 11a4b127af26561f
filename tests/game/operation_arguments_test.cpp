// Every operation that buttons, scene data or scripts call with a number, on
// the real scenes: a number it cannot take does nothing at all and logs one
// error line, and the values it can take still work.

#include "frontend_fixture.h"
#include "game_fixture.h"

#include <game/combat/bike_camera.h>
#include <game/combat/bike_control.h>
#include <game/level/level_timer.h>

#include <engine/log.h>
#include <engine/store.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::Arg;

constexpr int kMostInt = std::numeric_limits<int>::max();
constexpr int kLeastInt = std::numeric_limits<int>::min();

struct Refusal {
    const char* type;
    const char* operation;
    Arg arg;
};

/// Everything a refused call could have touched: the store, which objects are
/// switched on and where they stand, and the time scale.
struct Snapshot {
    std::vector<std::pair<std::string, engine::Store::Value>> store;
    std::vector<bool> active;
    std::vector<engine::Vec3> places;
    float timeScale = 1;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(engine::World& world) {
    Snapshot s{world.GetStore().Entries(), {}, {}, world.GetTime().timeScale};
    for (engine::Component* c : world.LiveComponents()) {
        s.active.push_back(c->GetObject().ActiveInHierarchy());
        s.places.push_back(c->GetObject().LocalPosition());
    }
    return s;
}

engine::Component* LiveOfType(engine::World& world, std::string_view type) {
    for (engine::Component* c : world.LiveComponents())
        if (c->Type().Name() == type && !c->IsDestroyed()) return c;
    return nullptr;
}

std::string Describe(const Refusal& r) {
    std::string value = std::holds_alternative<int>(r.arg) ? std::to_string(std::get<int>(r.arg))
                                                           : std::to_string(std::get<float>(r.arg));
    return std::string(r.type) + "." + r.operation + " " + value;
}

/// Calls `r` the way a script or a button does and checks that nothing changed but one error line.
void ExpectRefused(engine::World& world, const Refusal& r, const std::function<void()>& step) {
    SCOPED_TRACE(Describe(r));
    engine::Component* target = LiveOfType(world, r.type);
    ASSERT_NE(target, nullptr) << "no live " << r.type;
    const engine::Operation* op = target->Type().Find(r.operation);
    ASSERT_NE(op, nullptr);
    const Snapshot before = Take(world);
    engine::LogCapture log;
    EXPECT_FALSE((engine::BoundOperation{target, op}.Call(r.arg)));
    ASSERT_EQ(log.Lines().size(), 1u) << "one error line";
    EXPECT_NE(log.Lines()[0].find(std::string(r.type) + "." + r.operation), std::string::npos) << log.Lines()[0];
    EXPECT_EQ(log.Count("ignored"), 1);
    const Snapshot after = Take(world);
    EXPECT_TRUE(after == before) << "a refused call changes nothing";
    // Nor does anything it might have scheduled: a frame later pages and store are as they were.
    step();
    const Snapshot later = Take(world);
    EXPECT_EQ(later.store, before.store);
    EXPECT_EQ(later.active, before.active);
}

class MenuOperationArguments : public test::FrontendFixture {};

TEST_F(MenuOperationArguments, PagesAndLevelsOutsideTheMenuAreRefused) {
    OpenMenu();
    ShowPage(static_cast<int>(game::frontend::Menu::LevelSelection));
    StepSeconds(2);
    store.SetInt("LevelsUnlocked", 15);
    const Refusal refusals[] = {
        // Page 3 is an empty slot of the page list; 8 and beyond lie past its end.
        {"MenuManager", "ShowMenu", 3},         {"MenuManager", "ShowMenu", 8},
        {"MenuManager", "ShowMenu", 9},         {"MenuManager", "ShowMenu", 99},
        {"MenuManager", "ShowMenu", -1},        {"MenuManager", "ShowMenu", kMostInt},
        {"MenuManager", "ShowMenu", kLeastInt}, {"LevelSelection", "SelectLevel", 0},
        {"LevelSelection", "SelectLevel", 16},  {"LevelSelection", "SelectLevel", -3},
        {"LevelSelection", "SelectLevel", kMostInt}, {"LevelSelection", "SelectLevel", kLeastInt},
    };
    for (const Refusal& r : refusals) ExpectRefused(*world, r, [this] { Step(); });

    // What the buttons send still works.
    auto& menu = *game::frontend::MenuManager::instance;
    for (int page : {0, 4, 5, 7, 6, 1, 2}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE((engine::BoundOperation{&menu, menu.Type().Find("ShowMenu")}.Call(page)));
        EXPECT_EQ(ShownIndex(menu.AllMenus), page);
    }
    auto* levels = game::frontend::LevelSelection::Instance;
    ASSERT_TRUE((engine::BoundOperation{levels, levels->Type().Find("SelectLevel")}.Call(15)));
    EXPECT_EQ(store.GetInt("SelectedLevel"), 15);
}

class LevelOperationArguments : public test::GameFixture {};

TEST_F(LevelOperationArguments, BoardsTimesAndInputsOutsideTheirRangeAreRefused) {
    StartLevel(3);
    StepSeconds(0.5f);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Refusal refusals[] = {
        {"GameManager", "BeginStoryBoard", 0},      {"GameManager", "BeginStoryBoard", 21},
        {"GameManager", "BeginStoryBoard", 99},     {"GameManager", "BeginStoryBoard", -1},
        {"GameManager", "BeginStoryBoard", kMostInt}, {"GameManager", "EndStoryBoard", 0},
        {"GameManager", "EndStoryBoard", 99},       {"GameManager", "EndStoryBoard", kLeastInt},
        {"TimerScript", "AddTime", -5.0f},          {"TimerScript", "AddTime", 1e9f},
        {"TimerScript", "AddTime", nan},            {"TimerScript", "AddTime", inf},
        {"BikeCamera", "BikeAccelForward", 2.0f},   {"BikeCamera", "BikeAccelForward", -1e30f},
        {"BikeCamera", "BikeAccelForward", nan},    {"BikeCamera", "BikeAccelBack", -1.5f},
        {"BikeCamera", "BikeAccelBack", inf},       {"BikeCamera", "BikeSteer", 1.01f},
        {"BikeCamera", "BikeSteer", -inf},          {"BikeCamera", "BikeSteer", nan},
    };
    // Frames are not stepped here: the ride itself moves the bike and the clock.
    for (const Refusal& r : refusals) ExpectRefused(*world, r, [] {});

    auto* timer = static_cast<game::TimerScript*>(LiveOfType(*world, "TimerScript"));
    ASSERT_NE(timer, nullptr);
    const float seconds = timer->TimerTimeInSec;
    ASSERT_TRUE((engine::BoundOperation{timer, timer->Type().Find("AddTime")}.Call(10.0f)));
    EXPECT_FLOAT_EQ(timer->TimerTimeInSec, seconds + 10);
    auto* camera = static_cast<game::BikeCamera*>(LiveOfType(*world, "BikeCamera"));
    ASSERT_TRUE(camera && camera->bikeScript);
    ASSERT_TRUE((engine::BoundOperation{camera, camera->Type().Find("BikeSteer")}.Call(-1.0f)));
    EXPECT_EQ(camera->bikeScript->steerAmount, -1.0f);
}

// A number from a button, a file or a script is data: every operation that
// takes one says which values it takes, so the registry can refuse the rest.
TEST(OperationArgumentsRegistry, EveryNumberOperationDeclaresWhatItTakes) {
    game::RegisterGameTypes();
    int numbered = 0;
    for (const auto& type : engine::TypeRegistry::Get().Types())
        for (const engine::Operation& op : type->Operations()) {
            if (op.arg != engine::ArgKind::Int && op.arg != engine::ArgKind::Float) continue;
            ++numbered;
            EXPECT_TRUE(op.accepts) << type->Name() << "." << op.name << " takes any number";
            EXPECT_FALSE(op.accepted.empty()) << type->Name() << "." << op.name;
        }
    EXPECT_GE(numbered, 8) << "the game's types are registered";
}

}  // namespace
