#pragma once
// Where the level and the pages meet the promotion shell, the banners and the
// platform services, which live in later layers: each registers the interface
// it implements when it is created and withdraws it when destroyed, and a call
// with nothing registered is skipped. The promotion manager takes the page
// actions, the analytics adapter the level events.

#include <engine/world.h>

namespace game::seams {

/// Page kinds of the promotion manager's page action.
enum class PageType { Menu = 0, LvlSelection = 1, Upgrade = 2, InGame = 3, AdRequest = 4, LC = 5, LF = 6, PreLF = 7 };

/// What the promotion manager does for the pages.
class PageActions {
public:
    /// A page has just been shown (see ReportPage).
    virtual void PageShown(PageType page, int level, int score) = 0;
    /// The game-services screens.
    virtual void ShowAchievements() = 0;
    virtual void ShowLeaderBoards() = 0;

protected:
    ~PageActions() = default;
};

/// The analytics service's level events; `level` is 1-based.
class LevelAnalytics {
public:
    virtual void Levelstart(int level) = 0;
    virtual void Levelcomplete(int level) = 0;
    virtual void Levelfail(int level) = 0;

protected:
    ~LevelAnalytics() = default;
};

/// Makes `actions` the one the calls below reach, in place of any other.
void RegisterPageActions(PageActions& actions);
/// Withdraws `actions`; nothing when another one has taken its place.
void UnregisterPageActions(PageActions& actions);
void RegisterLevelAnalytics(LevelAnalytics& analytics);
void UnregisterLevelAnalytics(LevelAnalytics& analytics);

/// The promotion manager's page action for a page that has just been shown.
void ReportPage(engine::World& world, PageType page, int level, int score);
/// The standard and the medium-rectangle banner.
inline void ShowBanner(engine::World&) {}
inline void ShowMediumBanner(engine::World&) {}
/// A full-screen advertisement of the ad controller (Cobalt network).
inline void ShowCobaltAd(engine::World&) {}
/// The game-services screens, forwarded by the promotion manager.
void ShowAchievements(engine::World& world);
void ShowLeaderBoards(engine::World& world);
/// Level events of the analytics service; `level` is 1-based.
void ReportLevelStart(engine::World& world, int level);
void ReportLevelComplete(engine::World& world, int level);
void ReportLevelFail(engine::World& world, int level);

}  // namespace game::seams
