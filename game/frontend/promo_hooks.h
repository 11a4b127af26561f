#pragma once
// Where the pages meet the promotion shell, the banners and the platform
// services. Each call is skipped while its component is absent. Until the
// promotion manager exists, the page action runs its game-services part here
// as the manager will, and the analytics events go straight to FirebaseManager.

#include <engine/world.h>

namespace game::frontend {

/// Page kinds of the promotion manager's page action.
enum class PageType { Menu = 0, LvlSelection = 1, Upgrade = 2, InGame = 3, AdRequest = 4, LC = 5, LF = 6 };

/// The promotion manager's page action for a page that has just been shown:
/// `Menu` runs the automatic sign-in check; `LC` checks the achievement of
/// level `level` and submits `score` when it is above 0.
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

}  // namespace game::frontend
