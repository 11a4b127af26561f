#pragma once
// The heads-up display of a level: the nitro meter, the progress bar with
// its bike and checkpoint markers, the kill counter, and in boss levels the
// rider's and the boss's health bars. It reads the level and writes only the
// display, once a frame, right after the level controller has stepped.

#include <engine/object.h>
#include <engine/ui.h>

#include <vector>

namespace game {

class GameManager;
class VX_TrafficCar;

class HudPresenter : public engine::ComponentOf<HudPresenter> {
public:
    static constexpr const char* kTypeName = "HudPresenter";

    // Scene objects, wired by the scene builder -------------------------------------
    engine::Image* NitroFillImage = nullptr;
    engine::RectTransform* StatusBar = nullptr;
    /// The bike's marker on the progress bar.
    engine::RectTransform* bikeImage = nullptr;
    std::vector<engine::RectTransform*> CheckPointImages;
    engine::Object* PlayerHealthBar = nullptr;
    engine::Object* BossHealthBar = nullptr;
    engine::Image* PlayerHealthFillBar = nullptr;
    engine::Image* BossHealthFillBar = nullptr;
    /// The kill counter's box and its "kills/target" text.
    engine::Object* killTarget = nullptr;
    engine::Text* targetText = nullptr;
    /// Level 1's goal in place of the kill counter.
    engine::Object* reachLine = nullptr;

    /// Width of the progress bar, taken at the level's start.
    float BarLength = 0;

    /// Shows the parts of the display that level `gm` uses and places its
    /// checkpoint markers; the level's set-up calls it. `gm` outlives this.
    void BeginLevel(const GameManager& gm);
    /// Puts the bike marker where the bike is along the track (not clamped).
    void SetStatusBar();
    void OnFrameStep(float dt) override;

private:
    /// The boss whose health the bar shows: the last live rider with a
    /// starting health, in step order, as the bar was always written.
    const VX_TrafficCar* LiveBoss();

    const GameManager* level_ = nullptr;
    /// The level's vehicles, found again only when components came or went.
    std::vector<const VX_TrafficCar*> vehicles_;
    unsigned version_ = ~0u;
};

}  // namespace game
