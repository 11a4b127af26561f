#pragma once
// The level controller: sets up the chosen level and bike, fills and drains
// the nitro, counts the kills, and owns pause, restart, home and the two exits
// of a level. Its heads-up display is drawn by the HUD presenter
// (hud_presenter.h).

#include <game/combat/ride_level.h>

#include <engine/audio.h>
#include <engine/object.h>

#include <vector>

namespace game {

class BikeControl;
class BikeAnimation;
class BikeCamera;
class WeaponEnabler;
class StoryBoardActions;
class HudPresenter;

/// Why a level was lost, for the results page to tell the player.
enum class FailReason {
    None,                     ///< not failed, or no failure trigger recorded
    CrashedBeforeCheckpoint,  ///< the rider fell with no checkpoint to get back on at
    TimeRanOut,               ///< the level clock reached zero with no checkpoint passed
    TooFewKills,              ///< the finish of a level with riders to take down was crossed short of its target
    HealthExhausted,          ///< the rider took strikes until no health was left
    SecondChanceUnused,       ///< the life pop-up's countdown filled with no video watched
    BossNotBeaten,            ///< a boss level's finish was crossed with the boss still riding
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
    /// The level's heads-up display; null in a scene without one. Set by the scene builder.
    HudPresenter* hud = nullptr;
    float TrackStartPos = 0, TrackEndPos = 0, TrackLength = 0;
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
    engine::Object* SavePop = nullptr;
    engine::Object* PausePanel = nullptr;
    engine::Object* LoadingPanelNew = nullptr;

    // Operations --------------------------------------------------------------------
    /// Puts the heads-up display's bike marker where the bike is.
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
    /// Strike button.
    void HitAction(bool hit);
    void enableIK();
    /// Life pop-up: the game stops under it; nothing once the level has been won at the finish.
    void ShowLifePopup();
    /// Weapon switch button: every weapon set of the bike shows the default or the chosen weapon.
    void SwitchWeapon();

    // Story boards --------------------------------------------------------------------
    /// The level's story boards; null in a scene without them, where the story
    /// operations do nothing. Set by the scene builder.
    StoryBoardActions* storyBoards = nullptr;
    /// Show board for any board `board` (1 … 20), for those whose own show operation does nothing
    /// or is missing: unseen (mark 0) it hides board 1, comes up, time scale 1, control off; seen
    /// (mark 1) it stays hidden, time scale 1, control on; any other mark does nothing.
    void BeginStoryBoard(int board);
    /// Closes board `board` (1 … 20) for boards whose close operation does nothing: marks it seen
    /// (board 3 never is), hides its lines, panel and story object, time scale 1, control back.
    void EndStoryBoard(int board);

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
    /// switched off or not, before the set-up switches anything on, and hands
    /// its story boards to the scene's level clocks, which stand still while one is up.
    void ConnectLevelUsers();
    void Handle(const RideEvent& event);
    /// Told during a physics step, not yet handled; reserved at set-up.
    std::vector<RideEvent> events_;

private:
    void SetUpLevel();
    // Seconds of game time the strike press has been armed.
    float strikeArmedFor_ = 0;
    int resultsHolds_ = 0;
    bool completionDue_ = false;
};

}  // namespace game
