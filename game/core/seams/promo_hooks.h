#pragma once
// Where the level and the pages meet the promotion shell, the banners and the
// platform services, which live in later layers: each registers the interface
// it implements when it is created and withdraws it when destroyed, and a call
// with nothing registered is skipped. The promotion manager takes the page
// actions, the banner component the banner calls, the ad controller the
// Cobalt advertisement, the analytics adapter the level events.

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

/// The two banners: a standard one along the top edge and a medium
/// rectangle in the top-left corner, never both on screen.
class Banners {
public:
    /// Hides the medium rectangle; the standard banner follows 0.2 s of game time later.
    virtual void showBanner() = 0;
    /// Hides the standard banner and shows the medium rectangle at once.
    virtual void showMediumBanner() = 0;

protected:
    ~Banners() = default;
};

/// The ad controller's full-screen advertisement of the Cobalt network.
class CobaltAds {
public:
    /// Shows one when none is on screen and the network has one ready.
    virtual void ShowCobaltAd() = 0;

protected:
    ~CobaltAds() = default;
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
void RegisterBanners(Banners& banners);
void UnregisterBanners(Banners& banners);
void RegisterCobaltAds(CobaltAds& ads);
void UnregisterCobaltAds(CobaltAds& ads);
void RegisterLevelAnalytics(LevelAnalytics& analytics);
void UnregisterLevelAnalytics(LevelAnalytics& analytics);

/// The promotion manager's page action for a page that has just been shown.
void ReportPage(engine::World& world, PageType page, int level, int score);
/// The standard banner (after its short wait) or the medium rectangle.
void ShowBanner(engine::World& world);
void ShowMediumBanner(engine::World& world);
/// A full-screen advertisement of the ad controller (Cobalt network).
void ShowCobaltAd(engine::World& world);
/// The game-services screens, forwarded by the promotion manager.
void ShowAchievements(engine::World& world);
void ShowLeaderBoards(engine::World& world);
/// Level events of the analytics service; `level` is 1-based.
void ReportLevelStart(engine::World& world, int level);
void ReportLevelComplete(engine::World& world, int level);
void ReportLevelFail(engine::World& world, int level);

}  // namespace game::seams
