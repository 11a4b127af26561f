#include <game/services/firebase_manager.h>

#include <engine/log.h>

namespace game::services {

std::string LevelStartEvent(int level) { return "Levelstart_" + std::to_string(level); }
std::string LevelCompleteEvent(int level) { return "LevelCompleted_" + std::to_string(level); }
std::string LevelFailEvent(int level) { return "LevelFailed_" + std::to_string(level); }

void FirebaseManager::RegisterOperations(engine::ComponentType& type) {
    type.Add("Levelstart", &FirebaseManager::Levelstart);
    type.Add("Levelcomplete", &FirebaseManager::Levelcomplete);
    type.Add("Levelfail", &FirebaseManager::Levelfail);
    type.Add("RatePopup", &FirebaseManager::RatePopup);
}

void FirebaseManager::OnCreate() {
    if (client)
        client->CheckAndFixDependenciesAsync([this](DependencyStatus) {
            // The status is not looked at: collection goes on in every case.
            if (client) client->SetAnalyticsCollectionEnabled(true);
        });
    instance = this;
}

void FirebaseManager::OnFrameStep(float) {
    if (client) client->DispatchCompletions();
}

void FirebaseManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

namespace {
// A level number may come from a script or the store: one below 1 names no level.
bool IsLevelNumber(const char* operation, int level) {
    if (level >= 1) return true;
    engine::LogError("FirebaseManager.{}: {} is not a level number; no event", operation, level);
    return false;
}
}  // namespace

void FirebaseManager::Levelstart(int level) {
    if (IsLevelNumber("Levelstart", level)) Log(LevelStartEvent(level));
}
void FirebaseManager::Levelcomplete(int level) {
    if (IsLevelNumber("Levelcomplete", level)) Log(LevelCompleteEvent(level));
}
void FirebaseManager::Levelfail(int level) {
    if (IsLevelNumber("Levelfail", level)) Log(LevelFailEvent(level));
}
void FirebaseManager::RatePopup(bool clicked) { Log(clicked ? "RatePopupClicked" : "RatePopupClosed"); }

void FirebaseManager::Log(const std::string& name) {
    engine::LogDebug("analytics event {}", name);
    if (client) client->LogEvent(name);
}

}  // namespace game::services
