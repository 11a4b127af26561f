// The level controller as the riders, the bike and the traffic see it: what
// they ask of the level, and what it does when they tell it of the ride.

#include <game/core/store_values.h>
#include <game/level/game_manager.h>

#include <game/combat/bike_camera.h>
#include <game/level/level_timer.h>

#include <engine/log.h>
#include <engine/store.h>
#include <engine/world.h>

#include <algorithm>
#include <string>

namespace game {

namespace {

// Enough for every event of one physics step of a busy level: a finish, a
// checkpoint, a few beaten riders and a strike back.
constexpr size_t kEventsPerStep = 32;

}  // namespace

void GameManager::ConnectLevelUsers() {
    events_.clear();
    events_.reserve(kEventsPerStep);
    const engine::Scene* scene = GetObject().GetScene();
    if (!scene) return;
    std::vector<LevelUser*> users;
    std::vector<TimerScript*> clocks;
    for (engine::Object* root : scene->roots) {
        root->GetAllInChildren(users, true);
        root->GetAllInChildren(clocks, true);
    }
    for (LevelUser* user : users) user->level = this;
    for (TimerScript* clock : clocks) clock->storyBoards = storyBoards;
}

std::optional<int> GameManager::BossHealth() const {
    const auto at = std::find(BossLevelsList.begin(), BossLevelsList.end(), SelLevel);
    const size_t index = static_cast<size_t>(at - BossLevelsList.begin());
    if (at == BossLevelsList.end() || index >= BossHealthList.size()) return std::nullopt;
    return BossHealthList[index];
}

bool GameManager::KillTargetMet() const {
    const int target =
        SelLevel >= 1 && SelLevel <= static_cast<int>(LvlTargets.size()) ? LvlTargets[SelLevel - 1] : 0;
    // A rider beaten earlier in this physics step counts, though not yet handled.
    const auto told = std::count_if(events_.begin(), events_.end(),
                                    [](const RideEvent& e) { return e.kind == RideEventKind::RiderBeaten; });
    return KillsCount + static_cast<int>(told) >= target;
}

engine::Object* GameManager::Viewer() const { return PlayerCam ? &PlayerCam->GetObject() : nullptr; }

void GameManager::Post(RideEvent event) {
    // A trigger hook must not change the level while the physics world is
    // still telling the step's contacts: those events wait for the step's end.
    if (GetWorld().InPhysicsStep()) {
        events_.push_back(event);
        return;
    }
    Handle(event);
}

void GameManager::OnAfterPhysicsStep(float) {
    // By index and by copy: a handler could tell of another event.
    for (size_t i = 0; i < events_.size(); ++i) {
        const RideEvent event = events_[i];
        Handle(event);
    }
    events_.clear();
}

void GameManager::Handle(const RideEvent& event) {
    switch (event.kind) {
        case RideEventKind::FinishReached: {
            const int level = SelLevel;
            const int target = level >= 1 && level <= static_cast<int>(LvlTargets.size()) ? LvlTargets[level - 1] : 0;
            if (KillsCount < target) {
                // A boss level's target is the boss alone: he is what the player was sent to beat.
                NoteFailure(IsBossLevel ? FailReason::BossNotBeaten : FailReason::TooFewKills);
                Invoke(&GameManager::LevelFail, "LevelFail", 1);
                // The failure leaves the scene first and so discards the pop-up.
                if (prevSavePos != 0) Invoke(&GameManager::ShowLifePopup, "ShowLifePopup", 2);
                return;
            }
            PlaySound(FinishSound);
            LevelCompleted = true;
            engine::Store& store = GetWorld().GetStore();
            const std::string current = "currentLevelCount" + std::to_string(level);
            const std::string best = "maxLevelCount" + std::to_string(level);
            store.SetInt("Kill", KillsCount);
            store.SetInt(current, KillsCount);
            engine::LogDebug("{} ++++selected level", level);
            const int currentCount = store.ReadInt(current, 0, kCountRange);
            if (currentCount > store.ReadInt(best, 0, kCountRange)) store.SetInt(best, currentCount);
            Invoke(&GameManager::LevelComplete, "LevelComplete", 2);
            return;
        }
        case RideEventKind::CheckpointPassed:
            prevSavePos = event.z;
            lastCheckpointZ = prevSavePos;
            return;
        case RideEventKind::RiderBeaten:
            ++KillsCount;
            engine::LogDebug("Enemy killed total count={}", KillsCount);
            return;
        case RideEventKind::CounterStruck: ShowBloodHUD(); return;
        case RideEventKind::StruckDown:
            Invoke(&GameManager::LevelFail, "LevelFail", 5);
            // After the fall, whose own reason it replaces.
            NoteFailure(FailReason::HealthExhausted);
            return;
        case RideEventKind::RiderFell:
            if (prevSavePos == 0) {
                NoteFailure(FailReason::CrashedBeforeCheckpoint);
                Invoke(&GameManager::LevelFail, "LevelFail", 1.5f);
            } else {
                Invoke(&GameManager::ShowLifePopup, "ShowLifePopup", 3);
            }
            return;
        case RideEventKind::ClockRanOut:
            if (prevSavePos == 0) {
                NoteFailure(FailReason::TimeRanOut);
                Invoke(&GameManager::LevelFail, "LevelFail", 1.0f);
            } else {
                Invoke(&GameManager::ShowLifePopup, "ShowLifePopup", 3.0f);
            }
            return;
        case RideEventKind::SecondChanceUnused:
            NoteFailure(FailReason::SecondChanceUnused);
            LevelFail();
            return;
        case RideEventKind::SecondChanceTaken:
            // The paid-for ride goes on from the last checkpoint; the next failure is final.
            prevSavePos = 0;
            return;
    }
}

}  // namespace game
