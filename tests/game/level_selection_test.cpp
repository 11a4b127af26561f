// The level carousel on the real "Menu" scene: what a fresh installation
// sees, locks and progress bars per unlocked count, the wrap-around of the
// arrows, and choosing a level.

#include "frontend_fixture.h"

#include <game/core/seams/balance.h>
#include <game/frontend/level_selection.h>
#include <game/frontend/menu_manager.h>

#include <engine/store.h>

namespace {

using game::frontend::LevelSelection;
using game::frontend::Menu;
using game::frontend::MenuManager;

// The page's lists hold one entry per level and are indexed 0 to 14, while names and stored values
// count from 1.
constexpr int kLevels = 15;
// The menu pages are addressed by plain integers, so the enum value is converted once here.
constexpr int kLevelPage = static_cast<int>(Menu::LevelSelection);

class LevelSelectionTest : public test::FrontendFixture {
protected:
    // The count is stored before the menu opens, so the page finds it when it starts. Each call
    // opens a new menu scene; a page reference from an earlier call must not be used afterwards.
    LevelSelection& OpenLevels(int unlocked) {
        store.SetInt("LevelsUnlocked", unlocked);
        OpenMenu();
        ShowPage(kLevelPage);
        return *LevelSelection::Instance;
    }
    // Reads the button's own flag, which can be checked even for levels whose button is hidden
    // because the carousel shows another one.
    static bool Interactable(const LevelSelection& page, int i) {
        return page.selectMission[i]->GetObject().Get<engine::Button>()->interactable;
    }
};

// Walks the real path through the buttons of pages 0, 1 and 6 without writing anything to the
// store, so the values checked afterwards come from the game's own defaults.
TEST_F(LevelSelectionTest, FreshInstallationReachesLevelOneThroughTheMenuAndLocksTheRest) {
    MenuManager& menu = OpenMenu();
    ASSERT_TRUE(Click(Page(0), "PlayButton"));
    Step();
    ASSERT_TRUE(Click(Page(1), "PlayButton")) << "bike 1 is owned from the start";
    ASSERT_TRUE(Click(Page(6), "LevelsButton"));
    Step();
    ASSERT_EQ(ShownIndex(menu.AllMenus), kLevelPage);
    LevelSelection& page = *LevelSelection::Instance;

    // The test never stored this key, so the game itself must have written the 1.
    EXPECT_EQ(store.GetInt("LevelsUnlocked"), 1);
    EXPECT_EQ(page.unlockedLevels, 1);
    EXPECT_EQ(ShownIndex(page.menuTrackImages), 0);
    EXPECT_EQ(ShownIndex(page.selectMission), 0);
    EXPECT_TRUE(Interactable(page, 0));
    // Each picture has two children that swap with the lock: child 0 is shown while the level is
    // locked, child 1 once it is open.
    engine::Object& first = page.menuTrackImages[0]->GetObject();
    EXPECT_FALSE(first.Child(0)->ActiveSelf());
    EXPECT_TRUE(first.Child(1)->ActiveSelf());
    EXPECT_FALSE(page.locksIMG[0]->GetObject().ActiveSelf());
    // Bars belong to levels already passed. With one level unlocked none has been, so even level 1
    // has no bar.
    for (int i = 0; i < kLevels; ++i) EXPECT_FALSE(page.barFillings[i]->GetObject().ActiveSelf()) << "bar " << i;
    for (int i = 1; i < kLevels; ++i) {
        EXPECT_FALSE(Interactable(page, i)) << "level " << i + 1;
        EXPECT_TRUE(page.locksIMG[i]->GetObject().ActiveSelf()) << "level " << i + 1;
        engine::Object& picture = page.menuTrackImages[i]->GetObject();
        EXPECT_TRUE(picture.Child(0)->ActiveSelf()) << "locked level " << i + 1 << " keeps its veil";
        EXPECT_FALSE(picture.Child(1)->ActiveSelf());
    }
    EXPECT_EQ(page.TOtalMoney->text, "0");
}

TEST_F(LevelSelectionTest, UnlockedCountDecidesLocksBarsAndTheOpeningLevel) {
    // The opening field is a zero-based index, while open and bars are counts: with 4 unlocked the
    // carousel starts at index 3, levels 1 to 4 are open and levels 1 to 3 have a bar.
    struct Case { int unlocked; int opening; int open; int bars; };
    // Past the last level (the last one completed) every level is open and
    // the carousel opens on the last one.
    const Case cases[] = {{1, 0, 1, 0}, {4, 3, 4, 3}, {15, 14, 15, 14}, {16, 14, 15, 15}, {40, 14, 15, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE("LevelsUnlocked " + std::to_string(c.unlocked));
        LevelSelection& page = OpenLevels(c.unlocked);
        // Two static indices run side by side, one for the picture and one for the button, and
        // both must start on the same level.
        EXPECT_EQ(LevelSelection::bikeIndex, c.opening);
        EXPECT_EQ(LevelSelection::missionSelectIndex, c.opening);
        EXPECT_EQ(ShownIndex(page.menuTrackImages), c.opening);
        EXPECT_EQ(ShownIndex(page.selectMission), c.opening);
        for (int i = 0; i < kLevels; ++i) {
            SCOPED_TRACE("level " + std::to_string(i + 1));
            const bool open = i < c.open;
            EXPECT_EQ(Interactable(page, i), open);
            EXPECT_EQ(page.locksIMG[i]->GetObject().ActiveSelf(), !open);
            EXPECT_EQ(page.barFillings[i]->GetObject().ActiveSelf(), i < c.bars);
            const engine::Text* label = page.selectMission[i]->GetObject().FindDescendant("Label")->Get<engine::Text>();
            EXPECT_EQ(label->text, open ? "PLAY LEVEL " + std::to_string(i + 1) : "LOCKED")
                << "a locked level's button does not say PLAY";
        }
        // Matters for 16 and 40: the page limits what it displays, not what is stored.
        EXPECT_EQ(store.GetInt("LevelsUnlocked"), c.unlocked) << "the page never lowers the count";
    }
}

TEST_F(LevelSelectionTest, ArrowsWrapAroundBothEnds) {
    // With 15 unlocked the carousel opens on the last level, so the first step to the right
    // already crosses the end.
    LevelSelection& page = OpenLevels(15);
    engine::Object& levels = Page(kLevelPage);
    ASSERT_EQ(ShownIndex(page.menuTrackImages), 14);
    ASSERT_TRUE(Click(levels, "NextButton"));
    EXPECT_EQ(ShownIndex(page.menuTrackImages), 0) << "right from level 15 shows level 1";
    EXPECT_EQ(ShownIndex(page.selectMission), 0);
    ASSERT_TRUE(Click(levels, "PrevButton"));
    EXPECT_EQ(ShownIndex(page.menuTrackImages), 14) << "left from level 1 shows level 15";
    EXPECT_EQ(ShownIndex(page.selectMission), 14);
    ASSERT_TRUE(Click(levels, "PrevButton"));
    EXPECT_EQ(ShownIndex(page.menuTrackImages), 13);
}

// The button index can be moved on its own: one step forward from 14 wraps to 0, then two steps
// back pass 14 and end at 13, while the picture stays at 14.
TEST_F(LevelSelectionTest, ButtonOnlyStepsMoveTheButtonWithoutThePicture) {
    LevelSelection& page = OpenLevels(15);
    page.nextArrowLs();
    EXPECT_EQ(ShownIndex(page.selectMission), 0);
    EXPECT_EQ(ShownIndex(page.menuTrackImages), 14);
    page.prevArrowLs();
    page.prevArrowLs();
    EXPECT_EQ(ShownIndex(page.selectMission), 13);
    // Before this call 14 bars are visible, for which ShownIndex would return -1. Getting 13 shows
    // that all the others were hidden and just the bar of the selected button is left.
    page.BarFilling();
    EXPECT_EQ(ShownIndex(page.barFillings), 13);
}

TEST_F(LevelSelectionTest, ChoosingAnOpenLevelStoresItAndShowsTheWeaponPage) {
    OpenLevels(4);
    // Level 4 is the last open one, so the carousel has opened on it and its button is the one on
    // display.
    ASSERT_TRUE(Click(Page(kLevelPage), "Select_4"));
    EXPECT_EQ(store.GetInt("SelectedLevel"), 4);
    EXPECT_EQ(ShownIndex(MenuManager::instance->AllMenus), static_cast<int>(Menu::WeaponSelection));
}

TEST_F(LevelSelectionTest, ChoosingALockedLevelChangesNothing) {
    LevelSelection& page = OpenLevels(4);
    // A known earlier choice, so that a wrong write of 5 would show in the store.
    store.SetInt("SelectedLevel", 2);
    // Moves on to level 5 first, so the click is refused because of the lock and not because the
    // button is hidden.
    page.nextArrow();
    EXPECT_FALSE(Click(Page(kLevelPage), "Select_5")) << "a locked level's button does not react";
    // Goes past the button and asks the page directly, which must refuse a locked level by itself.
    page.SelectLevel(5);
    EXPECT_EQ(store.GetInt("SelectedLevel"), 2);
    EXPECT_EQ(ShownIndex(MenuManager::instance->AllMenus), kLevelPage);
}

TEST_F(LevelSelectionTest, CarouselStaysWhereThePlayerLeftItWithinOneMenuVisit) {
    LevelSelection& page = OpenLevels(6);
    // Six unlocked levels open the carousel at index 5, and this step takes it to 4. Switching
    // pages keeps the 4, while loading the menu again resets it to 5.
    page.prevArrow();
    ShowPage(0);
    ShowPage(kLevelPage);
    EXPECT_EQ(ShownIndex(page.menuTrackImages), 4);
    OpenMenu();
    ShowPage(kLevelPage);
    // Read through Instance, because page belonged to the menu scene that OpenMenu replaced.
    EXPECT_EQ(ShownIndex(LevelSelection::Instance->menuTrackImages), 5) << "a new menu visit starts afresh";
}

TEST_F(LevelSelectionTest, BalanceFollowsEveryWriteInTheNextFrame) {
    LevelSelection& page = OpenLevels(2);
    // Written while the page is already open, so the label has to pick up the new balance in a
    // normal frame and not just when the page starts.
    game::seams::WriteBalance(store, 1234);
    Step();
    EXPECT_EQ(page.TOtalMoney->text, "1234");
}

}  // namespace
