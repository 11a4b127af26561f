#pragma once
// The level controller: sets up the chosen level and bike, drives the
// heads-up display, nitro meter, progress bar and kill counter, and owns
// pause, restart, home and the two exits of a level.

#include <engine/audio.h>
#include <engine/object.h>
#include <engine/ui.h>

#include <vector>

namespace game {

class BikeControl;
class BikeAnimation;
class BikeCamera;
class WeaponEnabler;

class GameManager : public engine::ComponentOf<GameManager> {
public:
    static constexpr const char* kTypeName = "GameManager";
    static void RegisterOperations(engine::ComponentType& type);

    /// The last level controller set up; kept after its scene is gone so the
    /// results page can read LevelCompleted and SelLevel.
    static inline GameManager* instance = nullptr;

    // References and scene values ------------------------------------------------
    BikeControl* Bike_Control = nullptr;
    BikeAnimation* Bike_Animation = nullptr;
    bool LevelCompleted = false;
    std::vector<engine::Object*> Levels;
    engine::Object* LevelsParent = nullptr;
    int SelLevel = 0;
    std::vector<engine::Object*> PlayerBikes;
    int SelBike = 1;
    BikeCamera* PlayerCam = nullptr;
    engine::Object* HelpPanel = nullptr;
    engine::Object* FinishPoint = nullptr;
    std::vector<engine::Object*> Checkpoints;
    engine::Object* PlayerBike = nullptr;
    engine::RectTransform* StatusBar = nullptr;
    engine::RectTransform* bikeImage = nullptr;
    std::vector<engine::RectTransform*> CheckPointImages;
    float TrackStartPos = 0, TrackEndPos = 0, TrackLength = 0;
    float BarLength = 0;
    bool isDefWeapon = false;
    float prevSavePos = 0;
    std::vector<WeaponEnabler*> wepEnablers;
    float Nitro = 1;
    engine::Image* NitroFillImage = nullptr;
    bool NitroOn = false;
    engine::AudioSource* soundSource = nullptr;
    const engine::AudioClip* FinishSound = nullptr;
    engine::Object* BloodHUD = nullptr;
    std::vector<int> LvlTargets;
    int KillsCount = 0;
    engine::Object* TrafficPoolingObj = nullptr;
    std::vector<int> TrafficPoolInLvls;
    std::vector<int> BossLevelsList;
    std::vector<int> BossHealthList;
    int CurrentLevel = 0;
    bool IsBossLevel = false;
    engine::Object* PlayerHealthBar = nullptr;
    engine::Object* BossHealthBar = nullptr;
    engine::Image* PlayerHealthFillBar = nullptr;
    engine::Image* BossHealthFillBar = nullptr;
    engine::Object* killTarget = nullptr;
    engine::Object* reachLine = nullptr;
    engine::Text* targetText = nullptr;
    engine::Object* SavePop = nullptr;
    engine::Object* PausePanel = nullptr;
    engine::Object* LoadingPanelNew = nullptr;

    // Operations --------------------------------------------------------------------
    void SetStatusBar();
    void ShowBloodHUD();
    void HideBloodHUD();
    void PlaySound(const engine::AudioClip* clip);
    void ShowHelp();
    void closeHelp();
    void Pause(bool pause);
    void TimeScale();
    void LevelComplete();
    void LevelFail();
    void Restart();
    void GotoRestart();
    void Home();
    void GotoHome();
    void Moregames();
    void Boost();
    void CancelBoost();
    void Brake(bool brake);
    /// Strike button (combat layer, game_manager_combat.cpp).
    void HitAction(bool hit);
    void enableIK();
    /// Life pop-up (life_popup.cpp).
    void ShowLifePopup();
    /// Weapon switch button (weapon_enabler.cpp).
    void SwitchWeapon();

    void OnCreate() override;
    void OnFrameStep(float dt) override;

private:
    void SetUpLevel();
    std::string targetTextBuffer_;
};

}  // namespace game
