#pragma once
// The "Result" scene's page: tells a completed run from a failed one, pays
// the completed level's reward, unlocks the next level, and leads back into
// play (retry), to the bike page (next) or to the main page (home).

#include <game/core/seams/balance.h>

#include <engine/object.h>
#include <engine/ui.h>

#include <vector>

namespace game {
enum class FailReason;
}

namespace game::frontend {

/// What the level-failed panel says for `reason`; empty for FailReason::None.
const char* FailReasonLine(FailReason reason);

class Results : public engine::ComponentOf<Results> {
public:
    static constexpr const char* kTypeName = "Results";
    static void RegisterOperations(engine::ComponentType& type);

    /// Seconds between a button press and the scene change.
    static constexpr float kLeaveSeconds = 1.2f;

    /// Level-complete and level-failed panels.
    engine::Object* LCPanel = nullptr;
    engine::Object* LFPanel = nullptr;
    /// Coins paid and score shown for completing a level; level N at index N − 1.
    std::vector<int> RewardMoney;
    std::vector<int> Score;
    /// The completed level's reward and score, and the balance after the reward,
    /// which follows any later change in the frame after it.
    engine::Text* RewardText = nullptr;
    engine::Text* ScoreText = nullptr;
    engine::Text* TotalText = nullptr;
    /// On the level-failed panel: why the level was lost. May be null.
    engine::Text* FailReasonText = nullptr;
    /// Full-screen overlay while the next scene is pending.
    engine::Object* LoadingPanel = nullptr;

    /// Buttons: each shows the loading overlay and leaves kLeaveSeconds later,
    /// retry into the same level, next to the bike page, home to the main page.
    void Retry();
    void Next();
    void Home();
    /// The delayed scene changes: the "Loading" scene for the game, and the menu.
    void GotoRetry();
    void GotoNext();
    /// Opens the publisher's store page.
    void MoreGames();

    /// The outcome of the finished run (GameManager::lastRun), evaluated once.
    void OnStart() override;
    void OnFrameStep(float dt) override;

private:
    void Leave(bool completedPage, void (Results::*next)(), const char* name);

    seams::BalanceWatch balance_;
    /// A button has been answered: the page is on its way out, and a second
    /// press (a double tap) would report the page again and load twice.
    bool leaving_ = false;
};

}  // namespace game::frontend
