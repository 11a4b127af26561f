#pragma once
// A bot that rides like a player: it tilts, presses the heads-up display's
// buttons and closes the help panel. It holds a lane, changes lanes around
// what blocks it, boosts when the meter allows and the road is clear. It
// runs before each frame (as input does), in the window and headless alike.

#include <engine/ui.h>
#include <engine/world.h>

namespace game {

class GameManager;

class Autoplay {
public:
    /// Lane centres across the road, world x.
    static constexpr float kLanes[] = {-6, -2, 2, 6};

    explicit Autoplay(engine::World& world) : world_(world) {}
    bool enabled = true;

    /// Reads the level and writes this frame's input; does nothing outside a level.
    void Update();

    /// The lane the bot is riding for, index into kLanes.
    int Lane() const { return lane_; }

private:
    float Clearance(float laneX, float bikeZ, const engine::Object& bikeRoot) const;
    void Press(engine::Button* button, bool down);

    engine::World& world_;
    const GameManager* boundTo_ = nullptr;  // the level the buttons below belong to
    engine::Button* closeHelp_ = nullptr;
    engine::Button* boost_ = nullptr;
    engine::Button* brake_ = nullptr;
    bool boostHeld_ = false;
    bool brakeHeld_ = false;
    int lane_ = 1;
    float laneTimer_ = 0;
};

}  // namespace game
