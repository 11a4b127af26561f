#pragma once
// A bot that rides like a player: it tilts, presses the heads-up display's
// buttons and closes the help panel. It holds a lane, changes lanes around
// what blocks it, boosts when the meter allows and the road is clear. It
// runs before each frame (as input does), in the window and headless alike.

#include <engine/ui.h>
#include <engine/world.h>

#include <vector>

namespace game {

class GameManager;
}  // namespace game

namespace engine {
class RigidBody;
}  // namespace engine

namespace game {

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
    /// Nearest distance ahead to anything in the lane, up to the look-ahead.
    float Clearance(float laneX) const;
    /// Gathers what rides ahead of the bike this frame.
    void ScanAhead(const engine::Object& bikeRoot);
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
    /// Bodies near the road ahead: world x and distance ahead; kept between frames so it stops allocating.
    struct Obstacle { float x, ahead; };
    std::vector<Obstacle> ahead_;
    /// Every rigid body of the world, found again only when components come or go.
    std::vector<const engine::RigidBody*> bodies_;
    unsigned bodiesVersion_ = ~0u;
};

}  // namespace game
