#pragma once
// The level controller: sets up the chosen level and bike, drives the
// heads-up display, nitro meter, progress bar and kill counter, and owns
// pause, restart, home and the two exits of a level.

#include <game/combat/ride_level.h>

#include <engine/audio.h>
#include <engine/object.h>
#include <engine/ui.h>

#include <vector>

namespace game {

class BikeControl;
class BikeAnimation;
class BikeCamera;
class WeaponEnabler;

/// Why a level was lost, for the results page to tell the player.
enum class FailReason {
    None,                     ///< not failed, or no failure trigger recorded
    CrashedBeforeCheckpoint,  ///< the rider fell with no checkpoint to get back on at
    TimeRanOut,               ///< the level clock reached zero with no checkpoint passed
    TooFewKills,              ///< the finish was crossed short of the kill target
    HealthExhausted,          ///< the rider took strikes until no health was left
    SecondChanceUnused,       ///< the life pop-up's countdown filled with no video watched
};

/// The outcome of a level run, as the results page reads it.
struct FinishedRun {
    int SelLevel = 0;
    bool LevelCompleted = false;
    FailReason failReason = FailReason::None;
};

class GameManager : public engine::ComponentOf<GameManager>, public RideLevel {
public:
    static constexpr const char* kTypeName = "GameManager";
    static void RegisterOperations(engine::ComponentType& type);

    /// The level controller of the running level; null once its scene is gone.
    static inline GameManager* instance = nullptr;

    /// What the results page reads of the run that ended: kept when the
    /// level controller goes with its scene.
    static inline FinishedRun lastRun{};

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
    /// Forward (z) coordinate of the last checkpoint passed in this run, 0 before the
    /// first: where a fallen rider gets back on. Unlike prevSavePos a granted
    /// respawn keeps it, so the rider paid for with a video rides on from there.
    float lastCheckpointZ = 0;
    /// Forward (z) coordinate where a fallen rider gets back on: the last checkpoint
    /// reached, also after a granted respawn has cleared prevSavePos (that only
    /// makes the next failure final); 0 before the first checkpoint.
    float RespawnZ() const override { return prevSavePos != 0 ? prevSavePos : lastCheckpointZ; }
    /// What the last failure trigger of this run was; the results page says it.
    FailReason failReason = FailReason::None;
    /// Seconds of game time from the start of level 1 to its controls help (scene value).
    float helpDelay = 1.5f;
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
    /// Opens the results, unless story boards hold them: then once the last hold is released.
    void LevelComplete();
    /// Opens the results of a failed run; nothing once the level has been won at the finish.
    void LevelFail();
    /// Story boards shown after the finish keep the results back until they are
    /// answered: each hold is released once; a completion that fell due while
    /// held runs at the last release. Balanced calls only.
    void HoldResults();
    void ReleaseResults();
    /// Records why the level is being lost. Health exhausted stays the reason
    /// for the rest of the run: the crash and pop-up that follow it are its consequences.
    void NoteFailure(FailReason reason);
    void Restart();
    void GotoRestart();
    void Home();
    void GotoHome();
    void Moregames();
    void Boost();
    void CancelBoost();
    void Brake(bool brake);
    /// Seconds of game time a strike press stays armed for a rider coming into reach.
    static constexpr float kStrikeGrace = 0.2f;
    /// Strike button (combat layer, game_manager_combat.cpp).
    void HitAction(bool hit);
    void enableIK();
    /// Life pop-up (life_popup.cpp); nothing once the level has been won at the finish.
    void ShowLifePopup();
    /// Weapon switch button (weapon_enabler.cpp).
    void SwitchWeapon();

    // Story boards (game/story/story_boards.cpp) ---------------------------------------
    // Board N: its panel, first line, reply line, OK button, Continue button and
    // story object. Scene objects wired by the scene builder; no code assigns them.
    engine::Object *storyBoard1 = nullptr, *DialogText1 = nullptr, *DialogText11 = nullptr, *okBtn1 = nullptr,
                   *continue1 = nullptr, *story1 = nullptr;
    engine::Object *storyBoard2 = nullptr, *DialogText2 = nullptr, *DialogText22 = nullptr, *okBtn2 = nullptr,
                   *continue2 = nullptr, *story2 = nullptr;
    engine::Object *storyBoard3 = nullptr, *DialogText3 = nullptr, *DialogText33 = nullptr, *okBtn3 = nullptr,
                   *continue3 = nullptr, *story3 = nullptr;
    engine::Object *storyBoard4 = nullptr, *DialogText4 = nullptr, *DialogText44 = nullptr, *okBtn4 = nullptr,
                   *continue4 = nullptr, *story4 = nullptr;
    engine::Object *storyBoard5 = nullptr, *DialogText5 = nullptr, *DialogText55 = nullptr, *okBtn5 = nullptr,
                   *continue5 = nullptr, *story5 = nullptr;
    engine::Object *storyBoard6 = nullptr, *DialogText6 = nullptr, *DialogText66 = nullptr, *okBtn6 = nullptr,
                   *continue6 = nullptr, *story6 = nullptr;
    engine::Object *storyBoard7 = nullptr, *DialogText7 = nullptr, *DialogText77 = nullptr, *okBtn7 = nullptr,
                   *continue7 = nullptr, *story7 = nullptr;
    engine::Object *storyBoard8 = nullptr, *DialogText8 = nullptr, *DialogText88 = nullptr, *okBtn8 = nullptr,
                   *continue8 = nullptr, *story8 = nullptr;
    engine::Object *storyBoard9 = nullptr, *DialogText9 = nullptr, *DialogText99 = nullptr, *okBtn9 = nullptr,
                   *continue9 = nullptr, *story9 = nullptr;
    engine::Object *storyBoard10 = nullptr, *DialogText10 = nullptr, *DialogText100 = nullptr, *okBtn10 = nullptr,
                   *continue10 = nullptr, *story10 = nullptr;
    engine::Object *storyBoard11 = nullptr, *DialogText111 = nullptr, *DialogText101 = nullptr, *okBtn11 = nullptr,
                   *continue11 = nullptr, *story11 = nullptr;
    engine::Object *storyBoard12 = nullptr, *DialogText121 = nullptr, *DialogText102 = nullptr, *okBtn12 = nullptr,
                   *continue12 = nullptr, *story12 = nullptr;
    engine::Object *storyBoard13 = nullptr, *DialogText131 = nullptr, *DialogText103 = nullptr, *okBtn13 = nullptr,
                   *continue13 = nullptr, *story13 = nullptr;
    engine::Object *storyBoard14 = nullptr, *DialogText141 = nullptr, *DialogText104 = nullptr, *okBtn14 = nullptr,
                   *continue14 = nullptr, *story14 = nullptr;
    engine::Object *storyBoard15 = nullptr, *DialogText151 = nullptr, *DialogText105 = nullptr, *okBtn15 = nullptr,
                   *continue15 = nullptr, *story15 = nullptr;
    engine::Object *storyBoard16 = nullptr, *DialogText161 = nullptr, *DialogText106 = nullptr, *okBtn16 = nullptr,
                   *continue16 = nullptr, *story16 = nullptr;
    engine::Object *storyBoard17 = nullptr, *DialogText171 = nullptr, *DialogText107 = nullptr, *okBtn17 = nullptr,
                   *continue17 = nullptr, *story17 = nullptr;
    engine::Object *storyBoard18 = nullptr, *DialogText181 = nullptr, *DialogText108 = nullptr, *okBtn18 = nullptr,
                   *continue18 = nullptr, *story18 = nullptr;
    engine::Object *storyBoard19 = nullptr, *DialogText191 = nullptr, *DialogText109 = nullptr, *okBtn19 = nullptr,
                   *continue19 = nullptr, *story19 = nullptr;
    engine::Object *storyBoard20 = nullptr, *DialogText201 = nullptr, *DialogText110 = nullptr, *okBtn20 = nullptr,
                   *continue20 = nullptr, *story20 = nullptr;

    /// Adds the story operations below to the type's table, by their own names.
    static void RegisterStoryOperations(engine::ComponentType& type);
    /// Show board: boards 2, 3 and 5 bring their board up unless marked seen; the others do nothing.
    void showStoryBoard1(); void showStoryBoard2(); void showStoryBoard3(); void showStoryBoard4(); void showStoryBoard5();
    void showStoryBoard6(); void showStoryBoard7(); void showStoryBoard8(); void showStoryBoard9(); void showStoryBoard10();
    /// First line: shows board N's first line (typed out by its TextTyper).
    void dialog1Dispaly(); void dialog2Dispaly(); void dialog3Dispaly(); void dialog4Dispaly(); void dialog5Dispaly();
    void dialog6Dispaly(); void dialog7Dispaly(); void dialog8Dispaly(); void dialog9Dispaly(); void dialog10Dispaly();
    /// Board 1's OK button, shown and hidden by the board's own steps.
    void enableOK1(); void disableOK1();
    /// OK pressed: the reply line and the Continue button take the place of the first line and OK.
    void disableLipTalk1(); void disableLipTalk2(); void disableLipTalk3(); void disableLipTalk4(); void disableLipTalk5();
    void disableLipTalk6(); void disableLipTalk7(); void disableLipTalk8(); void disableLipTalk9(); void disableLipTalk10();
    void disableLipTalk11(); void disableLipTalk12(); void disableLipTalk13(); void disableLipTalk14(); void disableLipTalk15();
    void disableLipTalk16(); void disableLipTalk17(); void disableLipTalk18(); void disableLipTalk19(); void disableLipTalk20();
    /// Continue pressed: the board gives way to its story object; time scale 1.
    void story1Continue(); void story2Continue(); void story3Continue(); void story4Continue(); void story5Continue();
    void story6Continue(); void story7Continue(); void story8Continue(); void story9Continue(); void story10Continue();
    void story11Continue(); void story12Continue(); void story13Continue(); void story14Continue(); void story15Continue();
    void story16Continue(); void story17Continue(); void story18Continue(); void story19Continue(); void story20Continue();
    /// Close board: boards 1, 2 and 5 mark themselves seen and give control back; the others do nothing.
    void HideStoryBoard1(); void HideStoryBoard2(); void HideStoryBoard3(); void HideStoryBoard4(); void HideStoryBoard5();
    void HideStoryBoard6(); void HideStoryBoard7(); void HideStoryBoard8(); void HideStoryBoard9(); void HideStoryBoard10();
    void HideStoryBoard11(); void HideStoryBoard12(); void HideStoryBoard13(); void HideStoryBoard14(); void HideStoryBoard15();
    void HideStoryBoard16(); void HideStoryBoard17(); void HideStoryBoard18(); void HideStoryBoard19(); void HideStoryBoard20();
    /// Show board for any board `board` (1 … 20), for those whose own show operation does nothing
    /// or is missing: unseen (mark 0) it hides board 1, comes up, time scale 1, control off; seen
    /// (mark 1) it stays hidden, time scale 1, control on; any other mark does nothing.
    void BeginStoryBoard(int board);
    /// Closes board `board` (1 … 20) for boards whose close operation does nothing: marks it seen
    /// (board 3 never is), hides its lines, panel and story object, time scale 1, control back.
    void EndStoryBoard(int board);
    // End of story boards -------------------------------------------------------------

    void OnCreate() override;
    /// The first frame of the run: the level-start analytics event.
    void OnStart() override;
    void OnFrameStep(float dt) override;
    /// Disarms a strike press that found no rider in reach within kStrikeGrace.
    void OnPhysicsStep(float dt) override;
    void OnDestroy() override;

    // What the level's riders, bike and traffic ask and tell (game_manager_events.cpp).
    bool IsBossFight() const override { return IsBossLevel; }
    int SelectedLevel() const override { return SelLevel; }
    int SkinLevel() const override { return CurrentLevel; }
    std::optional<int> BossHealth() const override;
    bool KillTargetMet() const override;
    engine::Object* Viewer() const override;
    BikeControl* Player() const override { return Bike_Control; }
    bool UsesDefaultWeapon() const override { return isDefWeapon; }
    void Post(RideEvent event) override;
    /// Runs the events the physics step's hooks told of, in the order told.
    void OnAfterPhysicsStep(float dt) override;

private:
    /// Sets this controller as the level of every LevelUser of its scene,
    /// switched off or not, before the set-up switches anything on.
    void ConnectLevelUsers();
    void Handle(const RideEvent& event);
    /// Told during a physics step, not yet handled; reserved at set-up.
    std::vector<RideEvent> events_;

private:
    void SetUpLevel();
    std::string targetTextBuffer_;
    // Seconds of game time the strike press has been armed (game_manager_combat.cpp).
    float strikeArmedFor_ = 0;
    int resultsHolds_ = 0;
    bool completionDue_ = false;
};

}  // namespace game
