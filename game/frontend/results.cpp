/*
 * Shows how the last run ended and leads out of the page. OnStart branches once on
 * GameManager::lastRun: a failure shows its panel and reason, while a completion also pays the
 * reward and may raise the unlocked level in the store. Retry, Next and Home share Leave, which
 * raises the overlay, reports the page and schedules GotoRetry or GotoNext. Once leaving_ is set,
 * those three buttons do nothing more.
 */
#include <game/core/store_values.h>
#include <game/frontend/results.h>

#include <game/frontend/decimal_text.h>
#include <game/frontend/menu_manager.h>
#include <game/core/seams/balance.h>
#include <game/core/seams/promo_hooks.h>
#include <game/level/game_manager.h>
#include <game/level/level_data.h>

#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

#include <cassert>

namespace game::frontend {

void Results::RegisterOperations(engine::ComponentType& type) {
    type.Add("Retry", &Results::Retry);
    type.Add("GotoRetry", &Results::GotoRetry);
    type.Add("Next", &Results::Next);
    type.Add("Home", &Results::Home);
    type.Add("GotoNext", &Results::GotoNext);
    type.Add("MoreGames", &Results::MoreGames);
}

const char* FailReasonLine(FailReason reason) {
    switch (reason) {
        case FailReason::None: return "";
        case FailReason::CrashedBeforeCheckpoint: return "You crashed before reaching a checkpoint";
        case FailReason::TimeRanOut: return "The time ran out";
        case FailReason::TooFewKills: return "Too few riders taken down at the finish";
        case FailReason::HealthExhausted: return "Your health ran out";
        case FailReason::SecondChanceUnused: return "The second chance ran out";
        case FailReason::BossNotBeaten: return "The boss got away";
    }
    // A value without a case above ends here and gives an empty line instead of running off the
    // end of the function.
    return "";
}

void Results::OnStart() {
    engine::World& world = GetWorld();
    engine::Store& store = world.GetStore();
    seams::ShowMediumBanner(world);
    // The game scene is gone by now; its controller left the run's outcome
    // behind. With no run at all (the scene opened on its own) it reads as a failure.
    const FinishedRun& run = GameManager::lastRun;
    if (!run.LevelCompleted) {
        seams::ReportLevelFail(world, store.ReadInt("SelectedLevel", 0, kLevelNumberRange));
        if (LFPanel) LFPanel->SetActive(true);
        if (FailReasonText) FailReasonText->text = FailReasonLine(run.failReason);
        return;
    }
    // The reward, the score and the unlocking go by the level the run itself carries; the
    // analytics event takes the stored selection.
    const int level = run.SelLevel;
    seams::ReportLevelComplete(world, store.ReadInt("SelectedLevel", 0, kLevelNumberRange));
    if (LCPanel) LCPanel->SetActive(true);
    assert(level >= 1 && level <= static_cast<int>(RewardMoney.size()) && level <= static_cast<int>(Score.size()) &&
           "a reward and a score for every level");
    // Levels count from 1 and the lists from 0, so level 3 reads entry 2. Level 0 or a list
    // shorter than the level would read outside the vector.
    const int reward = RewardMoney[level - 1];
    SetDecimalText(RewardText, reward);
    SetDecimalText(ScoreText, Score[level - 1]);
    seams::WriteBalance(store, engine::SaturatingAdd(seams::ReadBalance(store), reward));
    // Only completing the highest open level opens a new one.
    if (store.ReadInt("LevelsUnlocked", 0, kCountRange) == level) store.SetInt("LevelsUnlocked", level + 1);
}

void Results::OnFrameStep(float) {
    if (balance_.Changed()) SetDecimalText(TotalText, seams::ReadBalance(GetWorld().GetStore()));
}

void Results::Leave(bool completedPage, void (Results::*next)(), const char* name) {
    engine::World& world = GetWorld();
    engine::Store& store = world.GetStore();
    leaving_ = true;
    if (LoadingPanel) LoadingPanel->SetActive(true);
    // The report carries the highest open level and the whole coin balance, not the run's own
    // level and score. OnStart has already updated both, so completing level 3 for the first time
    // reports 4.
    seams::ReportPage(world, completedPage ? seams::PageType::LC : seams::PageType::LF,
                      store.ReadInt("LevelsUnlocked", 0, kCountRange), seams::ReadBalance(store));
    Invoke(next, name, kLeaveSeconds);
}

void Results::Retry() {
    if (leaving_) return;
    Leave(false, &Results::GotoRetry, "GotoRetry");
}

void Results::GotoRetry() {
    // The target is a static member, so it survives the change of scene; it is set before the
    // loading scene is requested.
    Loading::LevelToLoad = "Game";
    GetWorld().LoadScene("Loading");
}

void Results::Next() {
    if (leaving_) return;
    MenuManager::DefaultMenu = Menu::CarSelection;
    Leave(true, &Results::GotoNext, "GotoNext");
}

void Results::Home() {
    if (leaving_) return;
    MenuManager::DefaultMenu = Menu::MainMenu;
    Leave(false, &Results::GotoNext, "GotoNext");
}

void Results::GotoNext() { GetWorld().LoadScene("Menu"); }

void Results::MoreGames() { GetWorld().GetPlatform().OpenURL("market://search?q=pub:Quorvel"); }

}  // namespace game::frontend
