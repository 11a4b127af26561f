// The level's heads-up display and the weapon page drawn in a real window,
// as a player sees them. Each check draws the same frame twice, with and
// without one element, so what that element puts on the screen stands out
// from the moving scene behind it. Runs on the X display when there is one
// and on SDL's window-less "offscreen" driver otherwise.

#include "game_fixture.h"
#include "screenshot.h"

#include <game/combat/bike_control.h>
#include <game/combat/traffic_car.h>
#include <game/frontend/menu_manager.h>
#include <game/frontend/weapon_selection.h>
#include <game/level/game_manager.h>
#include <game/level/hud_presenter.h>

#include <engine/content.h>
#include <engine/ui.h>
#include <engine/window.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using engine::Object;

using test::Describe;
using test::Picture;

constexpr int kWidth = test::kShotWidth, kHeight = test::kShotHeight;

/// Pixels, x and y from the top left: a rectangle, or the pixels an element
/// puts on the screen (`mask`) and the rectangle around them.
struct Box : test::Box {
    std::vector<char> mask = std::vector<char>(static_cast<size_t>(kWidth) * kHeight, 0);
    /// The frame with the element drawn, RGB.
    std::vector<unsigned char> rgb;
    void Add(int x, int y) {
        test::Box::Add(x, y);
        mask[static_cast<size_t>(y) * kWidth + x] = 1;
    }
};

/// Where `o`, a rectangle placed straight on its canvas, lies on a 1280×720 window.
Box ScreenRect(const Object& o) {
    const engine::RectTransform& r = *o.Get<engine::RectTransform>();
    const float cx = r.anchor.x * kWidth + r.anchoredPosition.x + (0.5f - r.pivot.x) * r.size.x;
    const float cy = kHeight - (r.anchor.y * kHeight + r.anchoredPosition.y + (0.5f - r.pivot.y) * r.size.y);
    Box b;
    b.x0 = static_cast<int>(cx - r.size.x / 2), b.x1 = static_cast<int>(cx + r.size.x / 2);
    b.y0 = static_cast<int>(cy - r.size.y / 2), b.y1 = static_cast<int>(cy + r.size.y / 2);
    return b;
}

class ScreensTest : public test::GameFixture {
protected:
    void SetUp() override {
        std::string error;
        window = test::OpenTestWindow(*world, error);
        ASSERT_TRUE(window) << error;
        ASSERT_EQ(window->PixelWidth(), kWidth);
        ASSERT_EQ(window->PixelHeight(), kHeight);
    }
    void TearDown() override { window.reset(); }

    /// Runs `n` frames through the window, as the game does.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(test::kFrame, window.get());
    }

    /// Draws the world as it stands, without a step, and reads the picture back.
    Picture Draw() {
        return test::DrawPicture(*window, *world,
                                 testing::TempDir() + "screens_test_" + std::to_string(::getpid()) + ".png");
    }

    /// The pixels `o` draws: the frame drawn with `o` shown and then hidden, compared.
    Box Ink(Object& o) {
        o.SetActive(true);
        const Picture with = Draw();
        o.SetActive(false);
        const Picture without = Draw();
        o.SetActive(true);
        Box ink;
        if (with.rgb.size() != without.rgb.size()) return ink;
        ink.rgb = with.rgb;
        test::ForEachChange(with, without, [&](int x, int y) { ink.Add(x, y); });
        return ink;
    }

    std::unique_ptr<engine::Window> window;
};

TEST_F(ScreensTest, DrawingTheSameFrameTwiceGivesTheSamePicture) {
    StartLevel(3);
    Frames(30);
    Object& nothing = world->CreateObject("Nothing");
    EXPECT_TRUE(Ink(nothing).Empty()) << "the comparisons below would see ghosts";
}

TEST_F(ScreensTest, TheKillCounterStaysInsideItsBoxClearOfItsLabel) {
    game::GameManager& gm = StartLevel(3);
    Frames(30);
    ASSERT_TRUE(gm.hud->killTarget && gm.hud->targetText);
    Object& box = *gm.hud->killTarget;
    ASSERT_TRUE(box.Get<engine::Image>()) << "the counter has a box a player can see";
    const Box area = ScreenRect(box);
    Object* label = box.FindDescendant("Label");
    ASSERT_TRUE(label);
    const Box labelInk = Ink(*label);
    ASSERT_FALSE(labelInk.Empty());

    // Riders taken down beyond the target still count, up to two digits of each.
    struct Case { int kills, target; const char* shown; };
    for (Case c : {Case{13, 8, "13/8"}, Case{99, 99, "99/99"}, Case{0, 6, "0/6"}}) {
        SCOPED_TRACE(c.shown);
        gm.LvlTargets[2] = c.target;
        gm.KillsCount = c.kills;
        Frames(1);
        ASSERT_EQ(gm.hud->targetText->text, c.shown);
        const Box ink = Ink(gm.hud->targetText->GetObject());
        ASSERT_GT(ink.count, 40) << Describe(ink);
        EXPECT_GE(ink.x0, area.x0) << Describe(ink);
        EXPECT_LE(ink.x1, area.x1) << Describe(ink);
        EXPECT_GE(ink.y0, area.y0) << Describe(ink);
        EXPECT_LE(ink.y1, area.y1) << Describe(ink);
        EXPECT_GT(ink.x0, labelInk.x1 + 8) << "the count runs into KILLS: " << Describe(ink);
    }
}

TEST_F(ScreensTest, EachMeterIsNamedOnItsLeft) {
    game::GameManager& gm = StartLevel(3);
    Frames(30);
    // The health bars show once there is a fight; here they are shown at once.
    gm.hud->PlayerHealthBar->SetActive(true);
    gm.hud->BossHealthBar->SetActive(true);
    Frames(1);
    struct Case { const char* meter; const char* name; };
    std::vector<Box> names;
    for (Case c : {Case{"NitroFrame", "NITRO"}, Case{"PlayerHealthBar", "HEALTH"}, Case{"BossHealthBar", "BOSS"}}) {
        SCOPED_TRACE(c.meter);
        Object* meter = world->Find(c.meter);
        ASSERT_TRUE(meter);
        Object* label = meter->FindDescendant("Label");
        ASSERT_TRUE(label) << "the meter carries no name";
        EXPECT_EQ(label->Get<engine::Text>()->text, c.name);
        const Box bar = ScreenRect(*meter);
        const Box ink = Ink(*label);
        ASSERT_GT(ink.count, 40) << Describe(ink);
        EXPECT_GE(ink.x0, 0) << Describe(ink);
        EXPECT_LT(ink.x1, bar.x0) << "the name stands left of its bar: " << Describe(ink);
        EXPECT_GT(ink.x1, bar.x0 - 30) << "and next to it: " << Describe(ink);
        EXPECT_GE(ink.y0, bar.y0 - 6) << Describe(ink);
        EXPECT_LE(ink.y1, bar.y1 + 6) << Describe(ink);
        for (const Box& other : names)
            EXPECT_TRUE(ink.x1 < other.x0 || ink.x0 > other.x1 || ink.y1 < other.y0 || ink.y0 > other.y1)
                << "two names overlap";
        names.push_back(ink);
    }
}

TEST_F(ScreensTest, TheWeaponPageShowsEachWeaponsPictureNotItsNumber) {
    world->LoadScene("Menu");
    world->ApplyPendingSceneChange();
    Frames(1);
    auto& menus = *game::frontend::MenuManager::instance;
    menus.ShowMenu(static_cast<int>(game::frontend::Menu::WeaponSelection));
    Frames(120);  // the page's entrance is over
    auto& page = *menus.AllMenus[static_cast<int>(game::frontend::Menu::WeaponSelection)]
                      ->Get<game::frontend::WeaponSelection>();
    ASSERT_EQ(page.AllWeapons.size(), 7u);
    std::vector<Box> shapes;
    for (size_t n = 0; n < page.AllWeapons.size(); ++n) {
        SCOPED_TRACE("weapon " + std::to_string(n + 1));
        Object& preview = *page.AllWeapons[n];
        for (Object* other : page.AllWeapons) other->SetActive(other == &preview);
        Frames(1);
        const std::string digit = std::to_string(n + 1);
        std::vector<engine::Text*> texts;
        preview.GetAllInChildren(texts);
        for (const engine::Text* t : texts) EXPECT_NE(t->text, digit) << "a number where the picture belongs";
        Object* picture = preview.FindDescendant("Picture");
        ASSERT_TRUE(picture);
        const engine::Image& image = *picture->Get<engine::Image>();
        EXPECT_GE(window->Content().FindTexture(image.sprite), 0) << "no picture named " << image.sprite;
        const Box ink = Ink(*picture);
        const Box frame = ScreenRect(*preview.Parent());
        EXPECT_GT(ink.count, 3000) << Describe(ink);
        EXPECT_TRUE(ink.x0 >= frame.x0 && ink.x1 <= frame.x1 && ink.y0 >= frame.y0 && ink.y1 <= frame.y1)
            << Describe(ink);
        // Each weapon is drawn its own way: over the pixels either of two
        // weapons draws, a good share differs in whether it is drawn or in colour.
        for (size_t m = 0; m < shapes.size(); ++m) {
            const Box& other = shapes[m];
            int either = 0, differ = 0;
            for (size_t k = 0; k < ink.mask.size(); ++k) {
                if (!ink.mask[k] && !other.mask[k]) continue;
                ++either;
                int d = 0;
                for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(ink.rgb[k * 3 + c] - other.rgb[k * 3 + c]));
                differ += !ink.mask[k] || !other.mask[k] || d > 60;
            }
            EXPECT_GT(differ, either * 4 / 10) << "drawn like weapon " << m + 1;
        }
        shapes.push_back(ink);
    }
}

// ---- the riders on the road -------------------------------------------------------

/// The average colour of the pixels `ink` covers, 0 … 255 per channel.
std::array<double, 3> MeanColour(const Box& ink) {
    std::array<double, 3> sum{};
    for (size_t k = 0; k < ink.mask.size(); ++k)
        if (ink.mask[k])
            for (int c = 0; c < 3; ++c) sum[static_cast<size_t>(c)] += ink.rgb[k * 3 + static_cast<size_t>(c)];
    for (double& v : sum) v /= std::max(1, ink.count);
    return sum;
}

/// The share of the pixels `ink` covers that are clearly lit or coloured: some channel above 100.
double ShareLit(const Box& ink) {
    int lit = 0;
    for (size_t k = 0; k < ink.mask.size(); ++k)
        lit += ink.mask[k] && std::max({ink.rgb[k * 3], ink.rgb[k * 3 + 1], ink.rgb[k * 3 + 2]}) > 100;
    return static_cast<double>(lit) / std::max(1, ink.count);
}

TEST_F(ScreensTest, EnemyRidersWearAVisiblyDifferentSkinInEachRangeOfLevels) {
    // One level of each range of skins: 1–5, 6–10 and 11–15.
    std::vector<std::array<double, 3>> looks;
    for (int level : {3, 7, 12}) {
        SCOPED_TRACE("level " + std::to_string(level));
        game::GameManager& gm = StartLevel(level);
        Frames(30);
        game::VX_TrafficCar* rider = nullptr;
        for (engine::Component* c : world->LiveComponents()) {
            if (&c->Type() != &game::VX_TrafficCar::StaticType() || c->IsDestroyed()) continue;
            auto* car = static_cast<game::VX_TrafficCar*>(c);
            if (car->isTrafficBike && car->GetObject().ActiveInHierarchy()) {
                rider = car;
                break;
            }
        }
        ASSERT_TRUE(rider) << "no rider on the road";
        ASSERT_TRUE(rider->mainBodyBoss);
        // Side by side with the player, a lane over, a few lengths ahead: as a fight begins.
        rider->GetObject().SetPosition(gm.Bike_Control->GetObject().Position() + engine::Vec3{2.5f, 0, 6});
        rider->GetObject().SetRotation(gm.Bike_Control->GetObject().Rotation());
        const Box ink = Ink(rider->mainBodyBoss->GetObject());
        ASSERT_GT(ink.count, 2000) << Describe(ink);
        const std::array<double, 3> look = MeanColour(ink);
        EXPECT_GT(ShareLit(ink), 0.15) << "the rider is drawn near black: " << look[0] << " " << look[1] << " " << look[2];
        for (const auto& other : looks) {
            double apart = 0;
            for (size_t c = 0; c < 3; ++c) apart = std::max(apart, std::abs(look[c] - other[c]));
            EXPECT_GT(apart, 30) << "looks like a rider of another range of levels: " << look[0] << " " << look[1]
                                 << " " << look[2];
        }
        looks.push_back(look);
    }
}

}  // namespace
