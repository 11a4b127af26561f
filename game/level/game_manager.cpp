#include <game/core/store_values.h>
#include <game/level/game_manager.h>

#include <game/combat/bike_animation.h>
#include <game/combat/bike_camera.h>
#include <game/combat/bike_control.h>
#include <game/core/data_error.h>
#include <game/core/seams/promo_hooks.h>
#include <game/level/level_data.h>

#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

#include <fmt/format.h>

#include <algorithm>
#include <cassert>

namespace game {

namespace {
bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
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
    RegisterStoryOperations(type);
}

void GameManager::OnCreate() { SetUpLevel(); }

void GameManager::OnStart() {
    // The chosen bike's rider started in this same pass, just before.
    engine::Object* rider = Bike_Control->bikeSetting.bikerMan;
    Bike_Animation = rider ? rider->Get<BikeAnimation>() : nullptr;
    seams::ReportLevelStart(GetWorld(), SelLevel);  // read and checked by SetUpLevel
}

void GameManager::SetUpLevel() {
    engine::Store& store = GetWorld().GetStore();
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

    if (PlayerHealthBar) PlayerHealthBar->SetActive(IsBossLevel);
    if (BossHealthBar) BossHealthBar->SetActive(IsBossLevel);
    if (killTarget) killTarget->SetActive(!IsBossLevel);

    if (PlayerCam) PlayerCam->target = bike;

    if (SelLevel == 1) {
        Invoke(&GameManager::ShowHelp, "ShowHelp", helpDelay);
        Bike_Control->activeControl = false;
        if (reachLine) reachLine->SetActive(true);
        if (killTarget) killTarget->SetActive(false);
    } else if (reachLine) {
        reachLine->SetActive(false);
    }
    if (SelLevel == 2) {
        Invoke(&GameManager::showStoryBoard2, "showStoryBoard2", 1.0f);
        Invoke(&GameManager::HideStoryBoard1, "HideStoryBoard1", 0.1f);
    } else if (SelLevel == 5) {
        Invoke(&GameManager::showStoryBoard5, "showStoryBoard5", 1.0f);
        Invoke(&GameManager::HideStoryBoard1, "HideStoryBoard1", 0.1f);
        Invoke(&GameManager::HideStoryBoard2, "HideStoryBoard2", 0.1f);
    }

    const LevelData* data = level->Get<LevelData>();
    Checkpoints = data->checkPoints;
    FinishPoint = data->FinishObject;

    TrackStartPos = 0;
    TrackEndPos = FinishPoint->Position().z;
    TrackLength = TrackEndPos - TrackStartPos;
    BarLength = StatusBar ? StatusBar->Width() : 0;

    for (size_t i = 0; i < Checkpoints.size() && i < CheckPointImages.size(); ++i) {
        CheckPointImages[i]->GetObject().SetActive(true);
        CheckPointImages[i]->anchoredPosition = {Checkpoints[i]->Position().z / TrackLength * BarLength, 0};
    }
}

void GameManager::OnFrameStep(float) {
    SetStatusBar();

    const float d = Bike_Control->shift ? -0.02f : 0.001f;
    Nitro = std::clamp(Nitro + d, 0.0f, 1.0f);
    // Fifty steps of 0.02 leave float dust above 0; a full meter must still
    // be empty after fifty boosting frames.
    if (Nitro < 1e-4f) Nitro = 0;
    if (Nitro <= 0) Bike_Control->shift = false;
    if (NitroFillImage) NitroFillImage->fillAmount = Nitro;

    if (targetText) {
        const int target = SelLevel >= 1 && SelLevel <= static_cast<int>(LvlTargets.size()) ? LvlTargets[SelLevel - 1] : 0;
        char buffer[32];
        auto end = fmt::format_to_n(buffer, sizeof buffer - 1, "{}/{}", KillsCount, target).out;
        *end = '\0';
        // Assign only on change: the same text every frame would still copy.
        if (targetText->text != buffer) targetText->text.assign(buffer);
    }
}

void GameManager::OnDestroy() {
    // The component goes with its scene, but the results page still needs
    // the outcome of this run.
    if (instance != this) return;
    lastRun = {SelLevel, LevelCompleted, LevelCompleted ? FailReason::None : failReason};
    instance = nullptr;
}

void GameManager::SetStatusBar() {
    if (!bikeImage || !PlayerBike) return;
    bikeImage->anchoredPosition = {PlayerBike->Position().z / TrackLength * BarLength, 0};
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
    } else {
        GetWorld().GetTime().timeScale = 1;
        if (sounds.HighEngine) sounds.HighEngine->Play();
        if (sounds.LowEngine) sounds.LowEngine->Play();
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
    Invoke(&GameManager::GotoRestart, "GotoRestart", 1.3f);
}

void GameManager::GotoRestart() { GetWorld().LoadScene(GetObject().GetScene()->name); }

void GameManager::Home() {
    GetWorld().GetTime().timeScale = 1;
    if (LoadingPanelNew) LoadingPanelNew->SetActive(true);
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

}  // namespace game
