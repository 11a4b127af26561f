#include <game/level/autoplay.h>

#include <game/core/seams/full_screen_ad.h>
#include <game/combat/bike_control.h>
#include <game/combat/traffic_car.h>
#include <game/level/game_manager.h>
#include <game/level/level_query.h>
#include <game/level/story_board_actions.h>

#include <engine/input.h>
#include <engine/physics.h>
#include <engine/ui.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace game {

namespace {

constexpr float kLookAhead = 250;    // world units the bot looks down the road
constexpr float kHuntRange = 250;    // an enemy this far ahead is worth riding for
constexpr float kEdge = 6;           // the bot keeps its line inside the outer lanes' centres
// A rider this close to the middle of the road is ridden beside on the
// bike's own side of him.
constexpr float kMiddle = 1;
// What the line already taken is worth over others, in seconds of clear road.
constexpr float kKeepLine = 0.5f;
// Beside an enemy, this far across: well inside the strike zone, clear of
// the enemy's bike and of the traffic in its lane.
constexpr float kAlongside = 2.5f;
// The home line: beside the lane the traffic is placed in (entry 1 of the
// lanes), inside the strike zones of the riders placed there and clear of
// the cars; and how far across from it a rider is still hunted.
constexpr float kHome = Autoplay::kLanes[1] + kAlongside;
constexpr float kHuntAcross = 4;
// Room kept across the road between the bike and anything it passes.
constexpr float kSideMargin = 0.6f;
// No boost with anything in the way this soon, in seconds at the speed the
// bike closes on it.
constexpr float kBoostClearSeconds = 4;
constexpr float kFreeSeconds = 10;  // what an empty line reads
// A line whose first obstacle is this far off in time is fine; on a line
// that is not, the bike brakes (it sheds speed slowly, and a crashed
// vehicle sliding into the line leaves no way around).
constexpr float kSafeSeconds = 2.5f;
// How fast the bot counts on getting across the road, world units per
// second, and the time the bike takes to start leaning over.
constexpr float kLateralSpeed = 4;
constexpr float kLateralLag = 0.3f;
// A tap is the button down one frame and up the next.
constexpr float kTapSeconds = 2.0f / 60;
constexpr float kStrikeMargin = 0.05f;  // spare time in a zone beyond the strikes it takes
// What the bot counts on the brake to shed, world units per second²
// (a little less than the bike brakes, so it is never late).
constexpr float kBrakeDecel = 6;
// The bike keeps its centre this far behind a live rider's, world units.
constexpr float kLevelMargin = 0.3f;
// Past a live rider, the bike drops back at least this fast, world units per second.
constexpr float kDropBack = 3;
// Steering: sideways speed wanted per unit of distance to the line (per
// second), its limit, the tilt per unit of heading error, and the slowest
// forward speed the steering reckons with (world units per second).
constexpr float kAcrossGain = 1.0f;
constexpr float kAcrossMost = 6;
constexpr float kTiltGain = 3;
constexpr float kSlowest = 3;
// Below this speed readout the bike counts as stopped.
constexpr float kStopped = 4;
// How far ahead of the zone the strike is armed, in seconds of closing speed:
// the first physics step inside the zone then strikes.
constexpr float kReachLead = 0.05f;

// The pages the bot answers, by object name, and the button it presses on
// each (a name ending in '_' stands for every button whose name starts so:
// the level page shows one Select_N at a time). The pages over the game come
// first; the menu's and the results' pages are answered outside a level only.
struct PageRule {
    std::string_view page, button;
};
constexpr PageRule kCoveringPages[] = {
    {"WelcomeGiftPage", "ClaimBtn"}, {"SignInDialog", "NotNowButton"}, {"MenuAdPage", "CloseBtn"},
    {"RatePage", "LaterBtn"},        {"SharePage", "CloseBtn"},         {"CoinsAddedPopUp", "CloseBtn"},
};
constexpr PageRule kShellPages[] = {
    {"LCPanel", "NextButton"},
    {"LFPanel", "RetryButton"},
    {"WeaponSelectionPage", "SelectButton"},
    {"LevelSelectionPage", "Select_"},
    {"BriefingPage", "LevelsButton"},
    {"CarSelectionPage", "PlayButton"},
    {"MainPage", "PlayButton"},
};
// Real seconds a page is up before the bot presses on it, and between two
// presses: a quick player's glance.
constexpr float kGlanceSeconds = 0.5f;
// A button grown in to this share of its size is there to be pressed.
constexpr float kGrownIn = 0.9f;

bool NameMatches(std::string_view name, std::string_view rule) {
    if (!rule.empty() && rule.back() == '_') return name.substr(0, rule.size()) == rule;
    return name == rule;
}

// Where `button` stands in the answers (covering pages first), or -1 when the
// bot leaves it alone; `page` is then the page it answers.
int RuleOf(const engine::Button& button, const engine::Object*& page) {
    const std::string& name = button.GetObject().Name();
    int index = 0;
    auto find = [&](const PageRule& rule) {
        if (!NameMatches(name, rule.button)) return false;
        for (const engine::Object* o = button.GetObject().Parent(); o; o = o->Parent())
            if (o->Name() == rule.page) {
                page = o;
                return true;
            }
        return false;
    };
    for (const PageRule& rule : kCoveringPages) {
        if (find(rule)) return index;
        ++index;
    }
    for (const PageRule& rule : kShellPages) {
        if (find(rule)) return index;
        ++index;
    }
    return -1;
}

// Half the extent along world axis `axis` (0 x, 2 z) of a box of half size
// `half` on `o`, turned as `o` is.
float Extent(const engine::Object& o, engine::Vec3 half, int axis) {
    const engine::Vec3 r = o.Right(), u = o.Up(), f = o.Forward();
    const auto along = [axis](engine::Vec3 v) { return std::fabs(axis == 0 ? v.x : v.z); };
    return along(r) * half.x + along(u) * half.y + along(f) * half.z;
}

}  // namespace

void Autoplay::Rescan(GameManager& gm) {
    // A level holds thousands of components and few bodies and buttons: find
    // them once, and again only when components came or went.
    version_ = world_.ComponentsVersion();
    tracked_.clear();
    closeHelp_ = boost_ = brake_ = hit_ = watchVideo_ = nullptr;
    const engine::Scene* scene = gm.GetObject().GetScene();
    const engine::ComponentType* buttonType = &engine::Button::StaticType();
    const engine::ComponentType* bodyType = &engine::RigidBody::StaticType();
    for (engine::Component* c : world_.LiveComponents()) {
        if (c->IsDestroyed()) continue;
        engine::Object& o = c->GetObject();
        if (&c->Type() == buttonType) {
            // Hidden buttons too: the help panel and the pop-up come up later.
            if (o.GetScene() != scene) continue;
            auto* button = static_cast<engine::Button*>(c);
            const std::string& name = o.Name();
            if (name == "CloseHelpButton") closeHelp_ = button;
            else if (name == "BoostButton") boost_ = button;
            else if (name == "BrakeButton") brake_ = button;
            else if (name == "HitButton") hit_ = button;
            else if (name == "WatchVideoButton") watchVideo_ = button;
        } else if (&c->Type() == bodyType) {
            Tracked t;
            t.body = static_cast<const engine::RigidBody*>(c);
            t.vehicle = o.Get<VX_TrafficCar>();
            t.box = o.Get<engine::BoxCollider>();
            if (t.vehicle && t.vehicle->isBike)
                if (engine::Object* zone = o.FindChild("HitTrigger")) t.zone = zone->Get<engine::BoxCollider>();
            tracked_.push_back(t);
        }
    }
    // The story boards' OK and Continue buttons, board by board, as a player meets them.
    storyButtons_.clear();
    if (gm.storyBoards) gm.storyBoards->CollectButtons(storyButtons_);
    if (const auto* box = gm.Bike_Control->GetObject().Get<engine::BoxCollider>()) {
        bikeHalfWidth_ = box->size.x * 0.5f;
        bikeHalfLength_ = box->size.z * 0.5f;
    }
}

void Autoplay::Scan(const engine::Object& bikeRoot, engine::Vec3 bikeVelocity) {
    const engine::Vec3 bike = bikeRoot.Position();
    obstacles_.clear();
    zones_.clear();
    for (const Tracked& t : tracked_) {
        if (!t.body->IsActiveAndEnabled()) continue;
        const engine::Object& o = t.body->GetObject();
        if (bikeRoot.IsAncestorOf(o)) continue;
        const engine::Vec3 p = o.Position();
        const engine::Vec3 v = t.body->Velocity();
        // Whatever has fallen off the road is no obstacle on it.
        if (p.y < -5) continue;
        // Extents along the road and across it, as turned as the body is.
        const engine::Vec3 half = t.box ? t.box->size * 0.5f : engine::Vec3{0.5f, 0.5f, 0.5f};
        const float halfWidth = Extent(o, half, 0), halfLength = Extent(o, half, 2);
        const float ahead = (p.z - halfLength) - (bike.z + bikeHalfLength_);
        if (ahead > kLookAhead || ahead < -2 * (halfLength + bikeHalfLength_)) continue;
        obstacles_.push_back({p.x, v.x, halfWidth, halfLength, ahead, bikeVelocity.z - v.z});

        if (!t.zone || !t.zone->IsActiveAndEnabled()) continue;
        const engine::Object& zoneObject = t.zone->GetObject();
        const engine::Vec3 centre = zoneObject.TransformPoint(t.zone->center);
        const engine::Vec3 zoneHalf = t.zone->size * 0.5f;
        const float hz = Extent(zoneObject, zoneHalf, 2);
        if ((centre.z + hz) - (bike.z - bikeHalfLength_) <= 0) continue;  // ridden out of already
        zones_.push_back({t.vehicle, centre.x, centre.z, Extent(zoneObject, zoneHalf, 0), hz, v.z});
    }
}

float Autoplay::TimeToObstacle(float fromX, float toX) const {
    const float travel = std::fabs(toX - fromX);
    const bool right = toX >= fromX;
    float soonest = kFreeSeconds;
    for (const Obstacle& o : obstacles_) {
        const float reached = o.ahead <= 0 ? 0 : (o.closing > 0.1f ? o.ahead / o.closing : kFreeSeconds);
        if (reached >= soonest) continue;
        // The band across the road the bike must keep out of while beside it
        // (from where the obstacle is to where it drifts by then), and how
        // far across the bike has gone when it enters and leaves it.
        const float reach = o.halfWidth + bikeHalfWidth_ + kSideMargin;
        const float drifted = o.x + o.vx * std::min(reached, 2.0f);
        const float lo = std::min(o.x, drifted) - reach, hi = std::max(o.x, drifted) + reach;
        const float enter = right ? lo - fromX : fromX - hi;
        const float leave = right ? hi - fromX : fromX - lo;
        if (leave <= 0 || enter >= travel) continue;  // not on the way
        if (leave < travel) {
            // Only crossed on the way: fine when the bike is across before it
            // gets there, or gets across only once it is past.
            if (leave / kLateralSpeed + kLateralLag < reached) continue;
            const float passed = o.closing > 0.1f ? (o.ahead + 2 * (o.halfLength + bikeHalfLength_)) / o.closing
                                                   : kFreeSeconds;
            if (std::max(enter, 0.0f) / kLateralSpeed > passed) continue;
        }
        soonest = reached;
    }
    return soonest;
}

bool Autoplay::InReach(const Zone& zone, engine::Vec3 bike, float closing) const {
    const float lead = std::max(0.0f, closing) * kReachLead;
    return std::fabs(zone.x - bike.x) < zone.halfWidth + bikeHalfWidth_ &&
           bike.z + bikeHalfLength_ + lead > zone.z - zone.halfLength &&
           bike.z - bikeHalfLength_ < zone.z + zone.halfLength;
}

bool Autoplay::HuntCallsForBrake(float x, engine::Vec3 bike, float speed) const {
    // Each rider on the line must fall before the bike draws level with him,
    // and so must every rider just before him whose zone overlaps his: their
    // strikes add up.
    for (const Zone& zone : zones_) {
        if (std::fabs(zone.x - x) >= zone.halfWidth + bikeHalfWidth_) continue;
        int strikes = 0;
        for (const Zone& before : zones_)
            if (std::fabs(before.x - x) < before.halfWidth + bikeHalfWidth_ && before.z <= zone.z &&
                before.z + before.halfLength > zone.z - zone.halfLength)
                strikes += std::max(before.enemy->Health, 1);
        const float needed = (strikes - 1) * kTapSeconds + kStrikeMargin;
        const float room = zone.halfLength + bikeHalfLength_ - kLevelMargin;
        const float entry = room / needed;  // the fastest closing that still deals them all in time
        const float closing = speed - zone.speed;
        const float gap = (zone.z - zone.halfLength) - (bike.z + bikeHalfLength_);
        const float level = zone.z - kLevelMargin - bike.z;
        if (gap > 0 ? closing > std::sqrt(entry * entry + 2 * kBrakeDecel * gap)
                    : (level > 0 ? closing * needed > level : closing > -kDropBack))
            return true;
    }
    return false;
}

void Autoplay::Hold(engine::Button* button, bool down, bool& held) {
    if (down == held) return;
    held = down;
    if (!button) return;
    if (down) button->PointerDown();
    else button->PointerUp();
}

void Autoplay::Release() {
    GameManager* gm = FindLiveLevel(world_);
    // Only the level the buttons were pressed in has them held.
    if (gm && gm == boundTo_) {
        if (version_ != world_.ComponentsVersion()) Rescan(*gm);
        Hold(brake_, false, brakeHeld_);
        Hold(boost_, false, boostHeld_);
        Hold(hit_, false, hitHeld_);
    }
    brakeHeld_ = boostHeld_ = hitHeld_ = false;
    world_.GetInput().acceleration.x = 0;
}

void Autoplay::Update() {
    if (!enabled) return;
    // An advertisement covers the game, in a level or not: close it with
    // Escape once its close button shows, as a player would.
    if (seams::FullScreenAdUp()) {
        if (escapeKey_ < 0) escapeKey_ = world_.GetInput().KeyId("escape");
        if (seams::FullScreenAdClosable()) {
            // A tap within the frame: pressed now, up again before the next.
            world_.GetInput().SetKey(escapeKey_, true);
            world_.GetInput().SetKey(escapeKey_, false);
        }
        return;
    }
    clock_ += world_.GetTime().unscaledDeltaTime;
    GameManager* gm = FindLiveLevel(world_);
    if (!answersPages) {
        shell_.clear();
        shellVersion_ = ~0u;
    } else if (shellVersion_ != world_.ComponentsVersion() && (!gm || gm != shellLevel_)) {
        // Outside a level the pages come and go with the scenes; in one, the
        // scan made when it went live holds until the next scene.
        shellLevel_ = gm;
        ScanShell();
    }
    if (AnswerShell(gm != nullptr) || !gm) return;
    BindLevel(*gm);
    if (AnswerPanels(*gm) || world_.GetTime().timeScale == 0) return;

    BikeControl& bike = *gm->Bike_Control;
    if (!bike.activeControl || bike.crash) {
        // Nothing to ride: hands off until the rider is back in the saddle.
        Hold(brake_, false, brakeHeld_);
        Hold(boost_, false, boostHeld_);
        Hold(hit_, false, hitHeld_);
        world_.GetInput().acceleration.x = 0;
        return;
    }
    engine::Object& root = bike.GetObject();
    const engine::Vec3 pos = root.Position();
    const engine::Vec3 vel = bike.Body() ? bike.Body()->Velocity() : engine::Vec3{};
    Scan(root, vel);

    const Targets targets = Strike(bike, pos, vel);
    // Where the bike's sideways drift takes it first: lines are reckoned from there.
    const float from = pos.x + vel.x * kLateralLag;
    ChooseLine(targets, pos, from);
    Tilt(root, pos, vel);
    BrakeAndBoost(*gm, bike, pos, vel, from);
}

void Autoplay::BindLevel(GameManager& gm) {
    if (boundTo_ != &gm) {
        // A new level: nothing of it is held yet.
        boundTo_ = &gm;
        version_ = ~0u;
        boostHeld_ = brakeHeld_ = hitHeld_ = videoAsked_ = false;
        targetX_ = kHome;
        lineTimer_ = 0;
        sideOf_ = nullptr;
    }
    if (version_ != world_.ComponentsVersion()) Rescan(gm);
}

void Autoplay::ScanShell() {
    shellVersion_ = world_.ComponentsVersion();
    shell_.clear();
    std::vector<std::pair<int, PageAnswer>> found;
    const engine::ComponentType* buttonType = &engine::Button::StaticType();
    for (engine::Component* c : world_.LiveComponents()) {
        if (&c->Type() != buttonType || c->IsDestroyed()) continue;
        auto* button = static_cast<engine::Button*>(c);
        const engine::Object* page = nullptr;
        const int rule = RuleOf(*button, page);
        if (rule >= 0) found.push_back({rule, {page, button, rule < static_cast<int>(std::size(kCoveringPages))}});
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [rule, answer] : found) shell_.push_back(answer);
}

bool Autoplay::AnswerShell(bool inLevel) {
    // The first page up takes the frame: its button is pressed once the page
    // has been seen a moment and the button is there (pressable and grown in);
    // a page over the game waits for its button, and nothing under it is pressed.
    const engine::Object* page = nullptr;
    engine::Button* press = nullptr;
    for (const PageAnswer& answer : shell_) {
        if (inLevel && !answer.covers) break;
        if (!answer.page->ActiveInHierarchy()) continue;
        const engine::Object& o = answer.button->GetObject();
        if (answer.button->IsPressable() && o.LocalScale().x >= kGrownIn && o.LocalScale().y >= kGrownIn) {
            page = answer.page;
            press = answer.button;
            break;
        }
        if (answer.covers) {
            page = answer.page;
            break;
        }
    }
    if (page != shownPage_) {
        shownPage_ = page;
        shownSince_ = clock_;
    }
    if (!page) return false;
    if (press && clock_ >= nextPressAt_ && clock_ - shownSince_ >= kGlanceSeconds && press->Click())
        nextPressAt_ = clock_ + kGlanceSeconds;
    return true;
}

bool Autoplay::AnswerPanels(const GameManager& gm) {
    if (gm.HelpPanel && gm.HelpPanel->ActiveInHierarchy()) {
        if (closeHelp_ && closeHelp_->IsPressable()) closeHelp_->Click();
        return true;
    }
    // After a fall past a checkpoint: ride on for a video, as a player keen to finish would.
    if (gm.SavePop && gm.SavePop->ActiveInHierarchy()) {
        if (!videoAsked_ && watchVideo_ && watchVideo_->IsPressable()) videoAsked_ = watchVideo_->Click();
        return true;
    }
    videoAsked_ = false;
    // Read the story like a player: press each board's OK and Continue as they come.
    for (engine::Button* button : storyButtons_)
        if (button->IsPressable()) {
            button->Click();
            return true;
        }
    return false;
}

Autoplay::Targets Autoplay::Strike(const BikeControl& bike, engine::Vec3 pos, engine::Vec3 vel) {
    // Tap while an enemy's zone is in reach (armed a moment before the bike
    // rides in, so the first step inside strikes).
    bool reach = bike.EnemyActive;
    Targets targets;
    for (const Zone& zone : zones_) {
        reach |= InReach(zone, pos, vel.z - zone.speed);
        // Riders are hunted from the home line, and only as far across as a
        // rider beside it: the bike does not ride through the traffic for one.
        if (zone.z - pos.z < kHuntRange && std::fabs(zone.x - kHome) <= kHuntAcross &&
            (!targets.hunted || zone.z < targets.hunted->z))
            targets.hunted = &zone;
        if (!targets.committed && InReach(zone, pos, 0) && pos.z > zone.z - kLevelMargin) targets.committed = &zone;
    }
    Hold(hit_, reach && !hitHeld_, hitHeld_);
    return targets;
}

void Autoplay::ChooseLine(const Targets& targets, engine::Vec3 pos, float from) {
    // The line: beside the enemy being hunted, else the home line. Beside a
    // rider near either edge the bike rides on his side toward the middle,
    // where a counter-strike's knock has room; beside one near the middle, on
    // the side it is on. A line blocked soon gives way to the line whose
    // first obstacle is furthest off, nearer lines first and the line already
    // taken before them; a line counts only with the way across to it clear
    // as well. Level with or past a live rider inside his zone, the bike
    // stays in the zone whatever comes: riding out of it there is what brings
    // his strike.
    const Zone* hunted = targets.hunted;
    if (hunted && hunted->enemy != sideOf_) {
        // A new rider to go for: the side is chosen once, so it does not
        // swap as he drifts across the middle.
        sideOf_ = hunted->enemy;
        side_ = hunted->x < -kMiddle || (hunted->x <= kMiddle && pos.x >= hunted->x) ? 1.0f : -1.0f;
    }
    auto alongside = [&](const Zone& zone) {
        const float side = zone.enemy == sideOf_ ? side_ : (zone.x <= 0 ? 1.0f : -1.0f);
        return std::clamp(zone.x + side * kAlongside, -kEdge, kEdge);
    };
    const float want = hunted ? alongside(*hunted) : kHome;
    lineTimer_ = std::max(0.0f, lineTimer_ - world_.GetTime().unscaledDeltaTime);
    if (targets.committed) {
        targetX_ = alongside(*targets.committed);
        lineTimer_ = 0;
    } else if (!(lineTimer_ > 0 && TimeToObstacle(from, targetX_) >= kSafeSeconds)) {
        float line = want;
        float best = TimeToObstacle(from, want);
        if (best < kSafeSeconds) {
            for (float lane : kLanes) {
                const float score = TimeToObstacle(from, lane) - 0.1f * std::fabs(lane - from) +
                                    (lane == targetX_ ? kKeepLine : 0);
                if (score > best + 0.25f) {
                    line = lane;
                    best = score;
                }
            }
            if (line != want) lineTimer_ = 1.0f;  // settle into the dodge before changing again
        }
        targetX_ = line;
    }
}

void Autoplay::Tilt(const engine::Object& root, engine::Vec3 pos, engine::Vec3 vel) {
    // Toward the line: a sideways speed that closes the gap, and the heading
    // that gives it at the speed the bike rides, so the bike comes across as
    // steadily slow as fast.
    const float error = targetX_ - pos.x;
    const float along = std::max(vel.z, kSlowest);
    const float acrossWanted = std::clamp(kAcrossGain * error, -kAcrossMost, kAcrossMost) * std::min(1.0f, along / 20);
    const float headingWanted = acrossWanted / along;
    const float heading = root.Forward().x;
    world_.GetInput().acceleration.x = std::clamp(
        kTiltGain * ((headingWanted - heading) + 0.5f * (acrossWanted - vel.x) / along), -1.0f, 1.0f);
}

void Autoplay::BrakeAndBoost(const GameManager& gm, const BikeControl& bike, engine::Vec3 pos, engine::Vec3 vel,
                             float from) {
    // Brake when the bike's way is about to be hit, and for the riders on its
    // line; never at a standstill, where the brake button backs the bike up.
    // Backing up, the brake holds until the bike all but stops, and the
    // gearbox then takes a forward gear again.
    bool brake = TimeToObstacle(from, targetX_) < kSafeSeconds || HuntCallsForBrake(targetX_, pos, vel.z);
    if (bike.currentGear == 0 && vel.z < 0) brake = bike.speed > kStopped;
    else if (bike.speed < kStopped) brake = false;
    Hold(brake_, brake, brakeHeld_);

    // Boost whenever the way is clear and nothing calls for the brake: the
    // brake takes over as soon as a hunt or an obstacle needs it.
    const bool boost = !brake && gm.Nitro > (boostHeld_ ? 0.0f : 0.6f) &&
                       TimeToObstacle(from, targetX_) >= kBoostClearSeconds;
    Hold(boost_, boost, boostHeld_);
}

}  // namespace game
