#pragma once
// A bot that rides like a player: it answers the promotion pages as a quick
// player does (claims the welcome gift, closes the menu advertisement once its
// close button has grown in, NOT NOW on the sign-in dialog, LATER on a rate
// page, close on a share page, OK on the coins pop-up), goes through the
// menu's pages to a level and on from the results page; in a level it tilts,
// presses the heads-up display's buttons, closes the help panel, reads the story boards, takes the life
// pop-up's offer and closes a full-screen advertisement once its close button
// shows (in a level or not). It hunts enemy riders: it rides alongside the
// nearest one ahead, inside his strike zone but clear of his bike, taps the strike button
// while a zone is in reach, and comes in slow enough to beat every rider on
// its line before drawing level with him (a rider left standing strikes back
// when the bike rides out of his zone ahead of him). It steers round traffic
// cars and debris, brakes when it cannot, and boosts on a clear road. It runs
// before each frame (as input does), in the window and headless alike, and
// allocates nothing per frame once a level's vehicles are known.

#include <engine/world.h>

#include <vector>

namespace engine {
class BoxCollider;
class Button;
class RigidBody;
}  // namespace engine

namespace game {

class BikeControl;
class GameManager;
class VX_TrafficCar;

class Autoplay {
public:
    /// Lane centres across the road, world x.
    static constexpr float kLanes[] = {-6, -2, 2, 6};

    /// `world` outlives the bot.
    explicit Autoplay(engine::World& world) : world_(world) {}
    /// While false, Update does nothing.
    bool enabled = true;
    /// While false, the bot only rides: the promotion, menu and results pages
    /// are left to whoever drives them (a script), the level's own panels and
    /// full-screen advertisements it still answers.
    bool answersPages = true;

    /// Answers the page that is up, or reads the level and writes this frame's input.
    void Update();
    /// Lets go of every button the bot holds and of the tilt, as a rider who
    /// takes the hands off; the next Update takes hold again.
    void Release();

private:
    /// A rigid body of the level, known since the last scan.
    struct Tracked {
        const engine::RigidBody* body = nullptr;
        /// The vehicle on the body's object (traffic car or enemy rider), or null for debris.
        const VX_TrafficCar* vehicle = nullptr;
        /// The body's own box (collision), or null.
        const engine::BoxCollider* box = nullptr;
        /// An enemy rider's strike zone, or null.
        const engine::BoxCollider* zone = nullptr;
    };
    /// A body the bike must keep clear of this frame; distances and speeds relative to the bike.
    struct Obstacle {
        float x, vx;       ///< world x of the centre, and how fast it drifts across
        float halfWidth;   ///< half its width across the road
        float halfLength;  ///< half its length along the road
        float ahead;       ///< gap from the bike's nose to its tail (negative alongside)
        float closing;     ///< how fast the gap shrinks, world units per second
    };
    /// The strike zone of a live enemy rider the bike has not ridden out of yet.
    struct Zone {
        const VX_TrafficCar* enemy;
        float x, z;                  ///< centre, world
        float halfWidth, halfLength;
        float speed;                 ///< the rider's speed along the road
    };

    /// The zones that steer the bike this frame (null when none).
    struct Targets {
        const Zone* hunted = nullptr;     ///< the nearest zone ahead worth riding for
        const Zone* committed = nullptr;  ///< a zone the bike is in, level with its rider or past him
    };

    /// A page the bot answers and the button it presses there.
    struct PageAnswer {
        const engine::Object* page = nullptr;
        engine::Button* button = nullptr;
        /// A page over the game: while it is up nothing under it is pressed.
        bool covers = false;
    };

    /// Answers the promotion pages (in a level or not) and, with `inLevel`
    /// false, the menu's and the results' pages; true when a page takes this frame.
    bool AnswerShell(bool inLevel);
    /// Finds the pages and their buttons again, in the order they are answered.
    void ScanShell();
    /// Takes hold of `gm`'s level when it is new, and finds its parts again when components came or went.
    void BindLevel(GameManager& gm);
    /// Closes the help, takes the life pop-up's offer and answers the story
    /// boards; true when a panel takes this frame.
    bool AnswerPanels(const GameManager& gm);
    /// Taps the strike button while a zone is in reach; returns the zones to ride for.
    Targets Strike(const BikeControl& bike, engine::Vec3 pos, engine::Vec3 vel);
    /// Picks the line across the road (targetX_), reckoned from world x `from`.
    void ChooseLine(const Targets& targets, engine::Vec3 pos, float from);
    /// Tilts the device toward the line.
    void Tilt(const engine::Object& root, engine::Vec3 pos, engine::Vec3 vel);
    /// Holds the brake and the boost for what lies on the line.
    void BrakeAndBoost(const GameManager& gm, const BikeControl& bike, engine::Vec3 pos, engine::Vec3 vel, float from);
    /// Finds the level's buttons and bodies again when components came or went.
    void Rescan(GameManager& gm);
    /// Gathers the bodies and zones near the bike.
    void Scan(const engine::Object& bikeRoot, engine::Vec3 bikeVelocity);
    /// Seconds until the bike reaches the nearest obstacle anywhere across the
    /// road from `fromX` to `toX` (0 when one is alongside; a long time when none).
    float TimeToObstacle(float fromX, float toX) const;
    /// True when `zone` overlaps the bike at `bike`, or will within a moment at `closing`.
    bool InReach(const Zone& zone, engine::Vec3 bike, float closing) const;
    /// True when the zones on the line at `x` call for the brake.
    bool HuntCallsForBrake(float x, engine::Vec3 bike, float speed) const;
    /// Presses or lets go of `button` when `down` differs from `held`.
    void Hold(engine::Button* button, bool down, bool& held);

    engine::World& world_;
    int escapeKey_ = -1;                    // resolved at the first Update
    const GameManager* boundTo_ = nullptr;  // the level the buttons below belong to
    unsigned version_ = ~0u;                // ComponentsVersion of the last scan
    engine::Button* closeHelp_ = nullptr;
    engine::Button* boost_ = nullptr;
    engine::Button* brake_ = nullptr;
    engine::Button* hit_ = nullptr;
    engine::Button* watchVideo_ = nullptr;
    bool boostHeld_ = false, brakeHeld_ = false, hitHeld_ = false;
    bool videoAsked_ = false;
    float targetX_ = 0;          // the line the bot rides for, world x
    float lineTimer_ = 0;        // seconds before the bot leaves a line it took to dodge
    const VX_TrafficCar* sideOf_ = nullptr;  // the rider last hunted, and the side (+1 right) ridden on
    float side_ = 1;
    float bikeHalfLength_ = 1, bikeHalfWidth_ = 0.25f;
    // Kept between frames so they stop allocating.
    std::vector<Tracked> tracked_;
    std::vector<Obstacle> obstacles_;
    std::vector<Zone> zones_;
    std::vector<PageAnswer> shell_;  // covering pages first, then the menu's pages
    unsigned shellVersion_ = ~0u;    // ComponentsVersion of the last shell scan
    const GameManager* shellLevel_ = nullptr;  // the level live at that scan, or null
    float clock_ = 0;                // unscaled seconds the bot has run
    float nextPressAt_ = 0;          // no page press before this clock_
    const engine::Object* shownPage_ = nullptr;  // the page answered next, and since when
    float shownSince_ = 0;
    /// The story boards' OK and Continue buttons, in the order a player presses them.
    std::vector<engine::Button*> storyButtons_;
};

}  // namespace game
