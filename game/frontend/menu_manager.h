#pragma once
// The "Menu" scene's controller: one page list of which exactly one page is
// shown, the loading overlay of the pages that need one, the bike camera,
// the exit page and the links; and the scrolling city behind the menu.

#include <game/core/seams/balance.h>

#include <engine/object.h>
#include <engine/ui.h>

#include <string>
#include <vector>

namespace game::frontend {

/// Named pages of the menu's page list (indices into MenuManager::AllMenus).
/// Index 6 follows the bike page's go-on; index 7 is the offers page. Index 3 is unused.
enum class Menu { MainMenu = 0, CarSelection = 1, LevelSelection = 2, Settings = 4, WeaponSelection = 5 };

class MenuManager : public engine::ComponentOf<MenuManager> {
public:
    static constexpr const char* kTypeName = "MenuManager";
    static void RegisterOperations(engine::ComponentType& type);

    /// Seconds the loading overlay stays over a page that needs one.
    static constexpr float kLoadingSeconds = 1.3f;

    /// The controller of the live menu scene; set when it is created, before
    /// any page exists, and cleared when it goes.
    static inline MenuManager* instance = nullptr;
    /// Page shown when the menu scene starts; kept across menu visits.
    static inline Menu DefaultMenu = Menu::MainMenu;

    /// The page list; an entry may be null where the numbering has a gap.
    std::vector<engine::Object*> AllMenus;
    /// Coin balance on the main page, rewritten in the frame after any change.
    engine::Text* MoneyAvail = nullptr;
    /// Menu sounds, switched on at the start; the selection pages' sounds,
    /// switched on by the bike page.
    engine::Object* menuSounds = nullptr;
    engine::Object* LvlUpgradeSelSounds = nullptr;
    /// Exit confirmation page, loading overlay, and the camera rig of the bike models.
    engine::Object* Exitpage = nullptr;
    engine::Object* LoadingPanel = nullptr;
    engine::Object* BikeCam = nullptr;
    /// Address opened by Prviacy (a setting).
    std::string privacyUrl;

    /// Hides every page, then shows page `menu`; pages 1, 2, 6 and 7 open
    /// behind the loading overlay for kLoadingSeconds and hide the bike camera,
    /// which page 1 shows again as the overlay closes.
    /// `menu` must be a page of the list (HasPage); by name, any other value is refused.
    void ShowMenu(int menu);
    /// True when `menu` indexes a page of AllMenus that exists.
    bool HasPage(int menu) const;
    /// Hides the loading overlay (delayed call).
    void CloseLoading();
    /// Shows the bike camera (delayed call).
    void ShowBikeCam();
    /// Shows or hides the exit page; showing it asks for a full-screen advertisement.
    void ShowExit(bool show);
    /// Ends the application after this frame.
    void Quit();
    /// Open the privacy page (a setting) and the publisher's store page.
    void Prviacy();
    void moreGames();
    /// The game-services screens, through the promotion shell.
    void ShowAchievements();
    void ShowLeaderBoard();

    void OnCreate() override;
    void OnStart() override;
    void OnFrameStep(float dt) override;
    void OnDestroy() override;

private:
    seams::BalanceWatch balance_;
};

/// Scrolls the menu's background city towards −z and puts it back at z 0
/// once it has passed −650; per frame, not per second.
class MenuCityMoment : public engine::ComponentOf<MenuCityMoment> {
public:
    static constexpr const char* kTypeName = "MenuCityMoment";
    /// World units per frame.
    float speed = 3;
    /// Displacement per frame; its z follows `speed`.
    engine::Vec3 diff{0, 0, 3};

    void OnStart() override;
    void OnFrameStep(float dt) override;
};

}  // namespace game::frontend
