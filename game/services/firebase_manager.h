#pragma once
// The game's adapter to the usage-analytics service: one operation per game
// event, each a bare event name. It lives on the boot scene's kept-alive
// object, so the level, the results page and the promotion pages reach the
// same instance.

#include <game/core/seams/promo_hooks.h>
#include <game/services/analytics_client.h>

#include <engine/object.h>

#include <string>

namespace game::services {

/// The event names: level numbers 1-based, in decimal, straight after the prefix.
std::string LevelStartEvent(int level);
std::string LevelCompleteEvent(int level);
std::string LevelFailEvent(int level);

/// Takes the level's analytics events (seams::LevelAnalytics).
class FirebaseManager : public engine::ComponentOf<FirebaseManager>, public seams::LevelAnalytics {
public:
    static constexpr const char* kTypeName = "FirebaseManager";
    static void RegisterOperations(engine::ComponentType& type);

    /// The analytics component; set when it is created, null while there is none.
    /// The level and the pages reach it through seams::LevelAnalytics.
    static inline FirebaseManager* instance = nullptr;

    /// The client the events go to; set when the boot scene is built, outlives the world.
    AnalyticsClient* client = nullptr;

    /// "Levelstart_" + level.
    void Levelstart(int level) override;
    /// "LevelCompleted_" + level.
    void Levelcomplete(int level) override;
    /// "LevelFailed_" + level.
    void Levelfail(int level) override;
    /// "RatePopupClicked" when `clicked`, "RatePopupClosed" otherwise.
    void RatePopup(bool clicked);
    /// The level events take the game's level numbers, 1 … 15.
    bool IsLevel(int level) const;

    /// Starts the dependency check and takes `instance` and the level events at
    /// once; collection is switched on when the check ends, whatever it found.
    void OnCreate() override;
    /// Hands the client's finished work to the main thread.
    void OnFrameStep(float dt) override;
    void OnDestroy() override;

private:
    bool IsLevelEvent(const char* operation, int level) const;
    void Log(const std::string& name);
};

}  // namespace game::services
