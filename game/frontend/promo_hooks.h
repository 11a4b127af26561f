#pragma once
// Where the pages meet the promotion shell, the banners and the analytics
// service. Each call is skipped while its component is absent, which in this
// build is always: the functions do nothing until the shell plugs in here.

#include <engine/world.h>

namespace game::frontend {

/// Page kinds of the promotion manager's page action.
enum class PageType { Menu = 0, LvlSelection = 1, Upgrade = 2, InGame = 3, AdRequest = 4, LC = 5, LF = 6 };

/// The promotion manager's page action for a page that has just been shown.
inline void ReportPage(engine::World&, PageType, int level, int score) {}
/// The standard and the medium-rectangle banner.
inline void ShowBanner(engine::World&) {}
inline void ShowMediumBanner(engine::World&) {}
/// A full-screen advertisement of the ad controller (Cobalt network).
inline void ShowCobaltAd(engine::World&) {}
/// The game-services screens, forwarded by the promotion manager.
inline void ShowAchievements(engine::World&) {}
inline void ShowLeaderBoards(engine::World&) {}
/// Level outcome events of the analytics service; `level` is 1-based.
inline void ReportLevelComplete(engine::World&, int level) {}
inline void ReportLevelFail(engine::World&, int level) {}

}  // namespace game::frontend
