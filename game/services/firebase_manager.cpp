/*
 * Turns level and rating events into plain event names and passes them to the analytics client.
 * Creation starts the client's dependency check, whose completion switches collection on; that
 * completion runs from the frame step, so collection stays off until frames are dispatched. The
 * client has to be set before creation, or the check is not started. Without a client, events
 * still reach the debug log and go no further.
 */
#include <game/services/firebase_manager.h>

#include <game/core/game_data.h>

#include <engine/log.h>

namespace game::services {

// The number is appended without padding, so level 7 gives "Levelstart_7". The operation names and
// event prefixes differ for the other two: Levelcomplete sends "LevelCompleted_7" and Levelfail
// sends "LevelFailed_7".
std::string LevelStartEvent(int level) { return "Levelstart_" + std::to_string(level); }
std::string LevelCompleteEvent(int level) { return "LevelCompleted_" + std::to_string(level); }
std::string LevelFailEvent(int level) { return "LevelFailed_" + std::to_string(level); }

// The three level operations carry IsLevel as their argument check, so calls by name are tested
// against the same range as calls from code. RatePopup takes a bool and needs no check.
void FirebaseManager::RegisterOperations(engine::ComponentType& type) {
    type.Add("Levelstart", &FirebaseManager::Levelstart).Accepts(&FirebaseManager::IsLevel, "a level of the game");
    type.Add("Levelcomplete", &FirebaseManager::Levelcomplete).Accepts(&FirebaseManager::IsLevel, "a level of the game");
    type.Add("Levelfail", &FirebaseManager::Levelfail).Accepts(&FirebaseManager::IsLevel, "a level of the game");
    type.Add("RatePopup", &FirebaseManager::RatePopup);
}

void FirebaseManager::OnCreate() {
    if (client)
        client->CheckAndFixDependenciesAsync([this](DependencyStatus) {
            // The status is not looked at: collection goes on in every case.
            if (client) client->SetAnalyticsCollectionEnabled(true);
        });
    // A later component replaces an earlier one here, without waiting for the dependency check.
    instance = this;
    seams::RegisterLevelAnalytics(*this);
}

void FirebaseManager::OnFrameStep(float) {
    if (client) client->DispatchCompletions();
}

void FirebaseManager::OnDestroy() {
    // If another component has taken over `instance` meanwhile, its pointer must survive this
    // one's end.
    if (instance == this) instance = nullptr;
    seams::UnregisterLevelAnalytics(*this);
}

// Both ends count as levels: 1 and kLevelCount pass, 0 and kLevelCount + 1 do not.
bool FirebaseManager::IsLevel(int level) const { return level >= 1 && level <= FrontendData::kLevelCount; }

// By name the registry has refused other numbers already; the callers in code
// pass "SelectedLevel", which a results page opened on its own finds unset.
bool FirebaseManager::IsLevelEvent(const char* operation, int level) const {
    if (IsLevel(level)) return true;
    engine::LogError("FirebaseManager.{}: {} is not a level of the game; no event", operation, level);
    return false;
}

void FirebaseManager::Levelstart(int level) {
    if (IsLevelEvent("Levelstart", level)) Log(LevelStartEvent(level));
}
void FirebaseManager::Levelcomplete(int level) {
    if (IsLevelEvent("Levelcomplete", level)) Log(LevelCompleteEvent(level));
}
void FirebaseManager::Levelfail(int level) {
    if (IsLevelEvent("Levelfail", level)) Log(LevelFailEvent(level));
}
void FirebaseManager::RatePopup(bool clicked) { Log(clicked ? "RatePopupClicked" : "RatePopupClosed"); }

void FirebaseManager::Log(const std::string& name) {
    engine::LogDebug("analytics event {}", name);
    if (client) client->LogEvent(name);
}

}  // namespace game::services
