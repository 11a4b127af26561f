#pragma once
// The "Result" scene's page: tells a completed run from a failed one, pays
// the completed level's reward, unlocks the next level, and leads back into
// play (retry), to the bike page (next) or to the main page (home).

#include <engine/object.h>
#include <engine/ui.h>

#include <vector>

namespace game::frontend {

class Results : public engine::ComponentOf<Results> {
public:
    static constexpr const char* kTypeName = "Results";
    static void RegisterOperations(engine::ComponentType& type);

    /// Seconds between a button press and the scene change.
    static constexpr float kLeaveSeconds = 1.2f;

    engine::Object* LCPanel = nullptr;
    engine::Object* LFPanel = nullptr;
    /// Coins paid and score shown for completing a level; level N at index N − 1.
    std::vector<int> RewardMoney;
    std::vector<int> Score;
    engine::Text* RewardText = nullptr;
    engine::Text* ScoreText = nullptr;
    engine::Text* TotalText = nullptr;
    engine::Object* LoadingPanel = nullptr;

    void Retry();
    void GotoRetry();
    void Next();
    void Home();
    void GotoNext();
    void MoreGames();

    /// The outcome of the finished run, evaluated once.
    void OnStart() override;

private:
    void Leave(bool completedPage, void (Results::*next)(), const char* name);
};

}  // namespace game::frontend
