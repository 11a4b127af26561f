#include <game/core/store_values.h>
#include <game/level/game_manager.h>

#include <game/combat/animator.h>
#include <game/combat/bike_animation.h>
#include <game/combat/bike_camera.h>
#include <game/combat/bike_control.h>
#include <game/core/data_error.h>
#include <game/core/seams/promo_hooks.h>
#include <game/core/story_data.h>
#include <game/level/hud_presenter.h>
#include <game/level/level_data.h>
#include <game/level/story_board_actions.h>
#include <game/level/weapon_enabler.h>

#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

#include <algorithm>
#include <cassert>

namespace game {

namespace {
bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The story operations buttons, the boards' own steps and the level set-up
// call by name: each runs one action on one board of the level's story
// boards. Rows with no action exist by name and do nothing; those boards come
// up and close through BeginStoryBoard and EndStoryBoard.
struct StoryOperation {
    const char* name;
    int board;
    StoryAction action;
};

using enum StoryAction;

constexpr StoryOperation kStoryOperations[] = {
    // Show board: only boards 2, 3 and 5 have one that acts.
    {"showStoryBoard1", 1, None}, {"showStoryBoard2", 2, Show}, {"showStoryBoard3", 3, Show},
    {"showStoryBoard4", 4, None}, {"showStoryBoard5", 5, Show}, {"showStoryBoard6", 6, None},
    {"showStoryBoard7", 7, None}, {"showStoryBoard8", 8, None}, {"showStoryBoard9", 9, None},
    {"showStoryBoard10", 10, None},
    // First line, boards 1 to 10.
    {"dialog1Dispaly", 1, FirstLine}, {"dialog2Dispaly", 2, FirstLine}, {"dialog3Dispaly", 3, FirstLine},
    {"dialog4Dispaly", 4, FirstLine}, {"dialog5Dispaly", 5, FirstLine}, {"dialog6Dispaly", 6, FirstLine},
    {"dialog7Dispaly", 7, FirstLine}, {"dialog8Dispaly", 8, FirstLine}, {"dialog9Dispaly", 9, FirstLine},
    {"dialog10Dispaly", 10, FirstLine},
    // Board 1's OK button, shown and hidden by the board's own steps.
    {"enableOK1", 1, ShowOk}, {"disableOK1", 1, HideOk},
    // OK pressed.
    {"disableLipTalk1", 1, PressOk}, {"disableLipTalk2", 2, PressOk}, {"disableLipTalk3", 3, PressOk},
    {"disableLipTalk4", 4, PressOk}, {"disableLipTalk5", 5, PressOk}, {"disableLipTalk6", 6, PressOk},
    {"disableLipTalk7", 7, PressOk}, {"disableLipTalk8", 8, PressOk}, {"disableLipTalk9", 9, PressOk},
    {"disableLipTalk10", 10, PressOk}, {"disableLipTalk11", 11, PressOk}, {"disableLipTalk12", 12, PressOk},
    {"disableLipTalk13", 13, PressOk}, {"disableLipTalk14", 14, PressOk}, {"disableLipTalk15", 15, PressOk},
    {"disableLipTalk16", 16, PressOk}, {"disableLipTalk17", 17, PressOk}, {"disableLipTalk18", 18, PressOk},
    {"disableLipTalk19", 19, PressOk}, {"disableLipTalk20", 20, PressOk},
    // Continue pressed.
    {"story1Continue", 1, PressContinue}, {"story2Continue", 2, PressContinue},
    {"story3Continue", 3, PressContinue}, {"story4Continue", 4, PressContinue},
    {"story5Continue", 5, PressContinue}, {"story6Continue", 6, PressContinue},
    {"story7Continue", 7, PressContinue}, {"story8Continue", 8, PressContinue},
    {"story9Continue", 9, PressContinue}, {"story10Continue", 10, PressContinue},
    {"story11Continue", 11, PressContinue}, {"story12Continue", 12, PressContinue},
    {"story13Continue", 13, PressContinue}, {"story14Continue", 14, PressContinue},
    {"story15Continue", 15, PressContinue}, {"story16Continue", 16, PressContinue},
    {"story17Continue", 17, PressContinue}, {"story18Continue", 18, PressContinue},
    {"story19Continue", 19, PressContinue}, {"story20Continue", 20, PressContinue},
    // Close board: only boards 1, 2 and 5 have one that acts.
    {"HideStoryBoard1", 1, CloseFirst}, {"HideStoryBoard2", 2, Close}, {"HideStoryBoard3", 3, None},
    {"HideStoryBoard4", 4, None}, {"HideStoryBoard5", 5, Close}, {"HideStoryBoard6", 6, None},
    {"HideStoryBoard7", 7, None}, {"HideStoryBoard8", 8, None}, {"HideStoryBoard9", 9, None},
    {"HideStoryBoard10", 10, None}, {"HideStoryBoard11", 11, None}, {"HideStoryBoard12", 12, None},
    {"HideStoryBoard13", 13, None}, {"HideStoryBoard14", 14, None}, {"HideStoryBoard15", 15, None},
    {"HideStoryBoard16", 16, None}, {"HideStoryBoard17", 17, None}, {"HideStoryBoard18", 18, None},
    {"HideStoryBoard19", 19, None}, {"HideStoryBoard20", 20, None},
};
}  // namespace

void GameManager::RegisterOperations(engine::ComponentType& type) {
    type.Add("SetStatusBar", &GameManager::SetStatusBar);
    type.Add("ShowBloodHUD", &GameManager::ShowBloodHUD);
    type.Add("HideBloodHUD", &GameManager::HideBloodHUD);
    type.Add("ShowHelp", &GameManager::ShowHelp);
    type.Add("closeHelp", &GameManager::closeHelp);
    type.Add("Pause", &GameManager::Pause);
    type.Add("TimeScale", &GameManager::TimeScale);
    type.Add("LevelComplete", &GameManager::LevelComplete);
    type.Add("LevelFail", &GameManager::LevelFail);
    type.Add("Restart", &GameManager::Restart);
    type.Add("GotoRestart", &GameManager::GotoRestart);
    type.Add("Home", &GameManager::Home);
    type.Add("GotoHome", &GameManager::GotoHome);
    type.Add("Moregames", &GameManager::Moregames);
    type.Add("Boost", &GameManager::Boost);
    type.Add("CancelBoost", &GameManager::CancelBoost);
    type.Add("Brake", &GameManager::Brake);
    type.Add("HitAction", &GameManager::HitAction);
    type.Add("enableIK", &GameManager::enableIK);
    type.Add("ShowLifePopup", &GameManager::ShowLifePopup);
    type.Add("SwitchWeapon", &GameManager::SwitchWeapon);
    for (const StoryOperation& row : kStoryOperations)
        type.Add<GameManager>(row.name, [row](GameManager& gm) {
            if (gm.storyBoards) gm.storyBoards->Run(row.action, row.board);
        });
    type.Add("BeginStoryBoard", &GameManager::BeginStoryBoard).Range(1, kStoryBoardCount);
    type.Add("EndStoryBoard", &GameManager::EndStoryBoard).Range(1, kStoryBoardCount);
}

void GameManager::OnCreate() { SetUpLevel(); }

void GameManager::OnStart() {
    // The chosen bike's rider started in this same pass, just before.
    engine::Object* rider = Bike_Control->bikeSetting.bikerMan;
    Bike_Animation = rider ? rider->Get<BikeAnimation>() : nullptr;
    seams::ShowBanner(GetWorld());
    seams::ReportLevelStart(GetWorld(), SelLevel);  // read and checked by SetUpLevel
}

void GameManager::SetUpLevel() {
    engine::Store& store = GetWorld().GetStore();
    // Before anything else, so that an interstitial is loading while the level is ridden.
    seams::ReportPage(GetWorld(), seams::PageType::InGame, store.ReadInt("SelectedLevel", 0, kLevelNumberRange), 0);
    KillsCount = 0;
    Levels.clear();
    if (LevelsParent)
        for (engine::Object* level : LevelsParent->Children()) Levels.push_back(level);
    LevelCompleted = false;
    instance = this;
    ConnectLevelUsers();

    // The level is read before the bike comes alive, because the bike reads
    // IsBossLevel when it is created.
    SelLevel = store.ReadInt("SelectedLevel", 0, kLevelNumberRange);
    if (SelLevel < 1 || SelLevel > static_cast<int>(Levels.size()))
        throw DataError("progress store: SelectedLevel: level " + std::to_string(SelLevel) + " does not exist (levels 1 … " +
                        std::to_string(Levels.size()) + ")");
    if (PlayerBikes.empty()) throw DataError("Game scene: PlayerBikes: no player bike");
    IsBossLevel = Contains(BossLevelsList, SelLevel);
    // The riders' skins follow the level being played.
    CurrentLevel = SelLevel;

    // The bike bought and chosen in the shop is the one ridden; a stored
    // number outside the bikes on offer falls back to the nearest one.
    const int bikeCount = static_cast<int>(PlayerBikes.size());
    SelBike = std::clamp(store.ReadInt("SelectedCar"), 1, std::max(1, bikeCount));
    for (engine::Object* bike : PlayerBikes) bike->SetActive(false);
    engine::Object* bike = PlayerBikes[SelBike - 1];
    bike->SetActive(true);
    Bike_Control = bike->Get<BikeControl>();
    wepEnablers = Bike_Control->wepEnablers;
    PlayerBike = bike;

    for (engine::Object* level : Levels) level->SetActive(false);
    engine::Object* level = Levels[SelLevel - 1];
    level->SetActive(true);

    if (Contains(TrafficPoolInLvls, SelLevel) && TrafficPoolingObj) TrafficPoolingObj->SetActive(true);

    if (PlayerCam) PlayerCam->target = bike;

    if (SelLevel == 1) {
        Invoke(&GameManager::ShowHelp, "ShowHelp", helpDelay);
        Bike_Control->activeControl = false;
    }
    // By name, as the story operations are: a board's show and close are its rows of the table.
    bool scheduled = true;
    if (SelLevel == 2) {
        scheduled &= InvokeByName("showStoryBoard2", 1.0f);
        scheduled &= InvokeByName("HideStoryBoard1", 0.1f);
    } else if (SelLevel == 5) {
        scheduled &= InvokeByName("showStoryBoard5", 1.0f);
        scheduled &= InvokeByName("HideStoryBoard1", 0.1f);
        scheduled &= InvokeByName("HideStoryBoard2", 0.1f);
    }
    assert(scheduled && "the story operations are registered");

    const LevelData* data = level->Get<LevelData>();
    Checkpoints = data->checkPoints;
    FinishPoint = data->FinishObject;

    TrackStartPos = 0;
    TrackEndPos = FinishPoint->Position().z;
    TrackLength = TrackEndPos - TrackStartPos;

    if (hud) hud->BeginLevel(*this);
}

void GameManager::OnFrameStep(float) {
    const float d = Bike_Control->shift ? -0.02f : 0.001f;
    Nitro = std::clamp(Nitro + d, 0.0f, 1.0f);
    // Fifty steps of 0.02 leave float dust above 0; a full meter must still
    // be empty after fifty boosting frames.
    if (Nitro < 1e-4f) Nitro = 0;
    if (Nitro <= 0) Bike_Control->shift = false;
}

void GameManager::OnDestroy() {
    // The component goes with its scene, but the results page still needs
    // the outcome of this run.
    if (instance != this) return;
    lastRun = {SelLevel, LevelCompleted, LevelCompleted ? FailReason::None : failReason};
    instance = nullptr;
}

void GameManager::SetStatusBar() {
    if (hud) hud->SetStatusBar();
}

void GameManager::ShowBloodHUD() {
    if (BloodHUD) BloodHUD->SetActive(true);
    Invoke(&GameManager::HideBloodHUD, "HideBloodHUD", 0.5f);
}

void GameManager::HideBloodHUD() {
    if (BloodHUD) BloodHUD->SetActive(false);
}

void GameManager::PlaySound(const engine::AudioClip* clip) {
    if (!soundSource) return;
    soundSource->clip = clip;
    soundSource->Play();
}

void GameManager::ShowHelp() {
    if (HelpPanel) HelpPanel->SetActive(true);
    GetWorld().GetTime().timeScale = 0;
}

void GameManager::closeHelp() {
    Bike_Control->activeControl = true;
    if (HelpPanel) HelpPanel->SetActive(false);
    GetWorld().GetTime().timeScale = 1;
}

void GameManager::Pause(bool pause) {
    if (PausePanel) PausePanel->SetActive(pause);
    BikeSounds& sounds = Bike_Control->bikeSounds;
    if (pause) {
        GetWorld().GetTime().timeScale = 0;
        if (sounds.HighEngine) sounds.HighEngine->Stop();
        if (sounds.LowEngine) sounds.LowEngine->Stop();
        seams::ShowMediumBanner(GetWorld());
    } else {
        // The controls help and the life pop-up hold the game still under the
        // pause page: resuming goes back to them, not to the ride behind them.
        const bool held = (HelpPanel && HelpPanel->ActiveInHierarchy()) || (SavePop && SavePop->ActiveInHierarchy());
        GetWorld().GetTime().timeScale = held ? 0 : 1;
        if (sounds.HighEngine) sounds.HighEngine->Play();
        if (sounds.LowEngine) sounds.LowEngine->Play();
        seams::ShowBanner(GetWorld());
    }
}

void GameManager::TimeScale() { GetWorld().GetTime().timeScale = 0; }

void GameManager::LevelComplete() {
    if (resultsHolds_ > 0) {
        completionDue_ = true;
        return;
    }
    GetWorld().LoadScene("Result");
}

void GameManager::NoteFailure(FailReason reason) {
    if (failReason == FailReason::HealthExhausted) return;
    failReason = reason;
}

void GameManager::HoldResults() { ++resultsHolds_; }

void GameManager::ReleaseResults() {
    assert(resultsHolds_ > 0 && "a release for every hold");
    if (resultsHolds_ == 0) return;
    if (--resultsHolds_ == 0 && completionDue_) {
        completionDue_ = false;
        LevelComplete();
    }
}

void GameManager::LevelFail() {
    // A level won at the finish is decided: a failure that falls due after it
    // (the clock running out behind the story board, a fall as the bike rolls
    // out) must not open the results before the board is answered. The
    // completion the finish scheduled opens them.
    if (LevelCompleted) return;
    GetWorld().LoadScene("Result");
}

void GameManager::Restart() {
    // Game time runs again first, or the delayed reload would wait forever
    // when the button is pressed from the pause menu.
    GetWorld().GetTime().timeScale = 1;
    if (LoadingPanelNew) LoadingPanelNew->SetActive(true);
    seams::ReportPage(GetWorld(), seams::PageType::LF, 1, 0);
    Invoke(&GameManager::GotoRestart, "GotoRestart", 1.3f);
}

void GameManager::GotoRestart() { GetWorld().LoadScene(GetObject().GetScene()->name); }

void GameManager::Home() {
    GetWorld().GetTime().timeScale = 1;
    if (LoadingPanelNew) LoadingPanelNew->SetActive(true);
    seams::ReportPage(GetWorld(), seams::PageType::LF, 1, 0);
    Invoke(&GameManager::GotoHome, "GotoHome", 1.3f);
}

void GameManager::GotoHome() { GetWorld().LoadScene("Menu"); }

void GameManager::Moregames() { GetWorld().GetPlatform().OpenURL("market://search?q=pub:Quorvel"); }

void GameManager::Boost() {
    if (Nitro > 0) Bike_Control->shift = true;
}

void GameManager::CancelBoost() {
    Bike_Control->shift = false;
    NitroOn = false;
}

void GameManager::Brake(bool brake) { Bike_Control->reverse = brake; }

void GameManager::HitAction(bool hit) {
    Bike_Control->CanHit = hit;
    // With an enemy in reach the next physics step deals the strike.
    strikeArmedFor_ = 0;
    if (!hit || Bike_Control->EnemyActive || !Bike_Animation) return;
    if (Bike_Animation->animator) Bike_Animation->animator->SetTrigger(RiderAnimationIds::Get().HitLeft);
    Bike_Animation->DrawWeapon(Bike_Animation->WeaponLeft);
    Invoke(&GameManager::enableIK, "enableIK", 1);
}

// A press strikes a rider who comes into reach within kStrikeGrace of it, as
// a press a moment before the bike rides up to him should. Left armed beyond
// that, a swing in the air would strike the next rider whose zone the bike
// enters, seconds after the press.
void GameManager::OnPhysicsStep(float dt) {
    if (!Bike_Control || !Bike_Control->CanHit) return;
    // The small allowance keeps a whole number of steps from falling one short.
    if (strikeArmedFor_ + 1e-4f >= kStrikeGrace) Bike_Control->CanHit = false;
    else strikeArmedFor_ += dt;
}

void GameManager::enableIK() {
    if (Bike_Animation) Bike_Animation->StowWeapons();
}

void GameManager::ShowLifePopup() {
    // A level already won needs no second chance; the pop-up would freeze its story board.
    if (LevelCompleted) return;
    GetWorld().GetTime().timeScale = 0;
    if (SavePop) SavePop->SetActive(true);
}

void GameManager::SwitchWeapon() {
    isDefWeapon = !isDefWeapon;
    for (WeaponEnabler* set : wepEnablers) set->UpdateWeapon();
}

void GameManager::BeginStoryBoard(int board) {
    if (storyBoards) storyBoards->Run(StoryAction::Begin, board);
}

void GameManager::EndStoryBoard(int board) {
    if (storyBoards) storyBoards->Run(StoryAction::End, board);
}

}  // namespace game
