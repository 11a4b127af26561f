#include <game/core/store_values.h>
#include <game/frontend/menu_manager.h>

#include <game/frontend/decimal_text.h>
#include <game/core/seams/balance.h>
#include <game/core/seams/promo_hooks.h>

#include <engine/platform.h>
#include <engine/store.h>
#include <engine/world.h>

#include <cassert>

namespace game::frontend {

namespace {
constexpr int kStoryBoards = 20;
constexpr int kBriefingPage = 6;
constexpr int kOffersPage = 7;
constexpr float kCityReturnZ = -650;

// Story board 1's flag has no number; boards 2 … 20 append theirs.
std::string StoryFlagKey(int board) { return board == 1 ? "popUp" : "popUp" + std::to_string(board); }
}  // namespace

void MenuManager::RegisterOperations(engine::ComponentType& type) {
    type.Add("ShowMenu", &MenuManager::ShowMenu).Accepts(&MenuManager::HasPage, "a page of the menu");
    type.Add("CloseLoading", &MenuManager::CloseLoading);
    type.Add("ShowBikeCam", &MenuManager::ShowBikeCam);
    type.Add("ShowExit", &MenuManager::ShowExit);
    type.Add("Quit", &MenuManager::Quit);
    type.Add("Prviacy", &MenuManager::Prviacy);
    type.Add("moreGames", &MenuManager::moreGames);
    type.Add("ShowAchievements", &MenuManager::ShowAchievements);
    type.Add("ShowLeaderBoard", &MenuManager::ShowLeaderBoard);
}

// The start page comes alive inside the start step, and the bike page looks
// the controller up as it is created: so the controller registers itself
// here, before its start, rather than at the start's end.
void MenuManager::OnCreate() { instance = this; }

void MenuManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void MenuManager::OnStart() {
    engine::World& world = GetWorld();
    engine::Store& store = world.GetStore();
    if (menuSounds) menuSounds->SetActive(true);
    seams::ShowBanner(world);
    for (int board = 1; board <= kStoryBoards; ++board) store.SetInt(StoryFlagKey(board), 0);
    seams::ReportPage(world, seams::PageType::Menu, 1, 0);
    world.GetPlatform().SetKeepAwake(true);
    // A level may have been left from its pause menu.
    world.GetTime().timeScale = 1;
    ShowMenu(static_cast<int>(DefaultMenu));
    instance = this;
}

// Rewards arrive while the main page is up (the follow strip, the rate page,
// a rewarded video), so the balance follows every change, not just the start.
void MenuManager::OnFrameStep(float) {
    if (balance_.Changed()) SetDecimalText(MoneyAvail, seams::ReadBalance(GetWorld().GetStore()));
}

bool MenuManager::HasPage(int menu) const {
    return menu >= 0 && menu < static_cast<int>(AllMenus.size()) && AllMenus[menu];
}

void MenuManager::ShowMenu(int menu) {
    assert(HasPage(menu) && "pages shown from code exist; by name the registry refuses others");
    for (engine::Object* page : AllMenus)
        if (page) page->SetActive(false);
    AllMenus[menu]->SetActive(true);

    const bool needsOverlay = menu == static_cast<int>(Menu::CarSelection) ||
                              menu == static_cast<int>(Menu::LevelSelection) || menu == kBriefingPage ||
                              menu == kOffersPage;
    if (!needsOverlay) return;
    if (LoadingPanel) LoadingPanel->SetActive(true);
    Invoke(&MenuManager::CloseLoading, "CloseLoading", kLoadingSeconds);
    if (BikeCam) BikeCam->SetActive(false);
    if (menu == kOffersPage) seams::ReportPage(GetWorld(), seams::PageType::AdRequest, 1, 0);
    // The bike models appear as the overlay closes.
    if (menu == static_cast<int>(Menu::CarSelection)) Invoke(&MenuManager::ShowBikeCam, "ShowBikeCam", kLoadingSeconds);
}

void MenuManager::CloseLoading() {
    if (LoadingPanel) LoadingPanel->SetActive(false);
}

void MenuManager::ShowBikeCam() {
    if (BikeCam) BikeCam->SetActive(true);
}

void MenuManager::ShowExit(bool show) {
    if (Exitpage) Exitpage->SetActive(show);
    if (show) seams::ShowCobaltAd(GetWorld());
}

void MenuManager::Quit() { GetWorld().GetPlatform().Quit(); }

void MenuManager::Prviacy() { GetWorld().GetPlatform().OpenURL(privacyUrl); }

void MenuManager::moreGames() { GetWorld().GetPlatform().OpenURL("market://search?q=pub:Quorvel"); }

void MenuManager::ShowAchievements() { seams::ShowAchievements(GetWorld()); }

void MenuManager::ShowLeaderBoard() { seams::ShowLeaderBoards(GetWorld()); }

void MenuCityMoment::OnStart() { diff.z = speed; }

void MenuCityMoment::OnFrameStep(float) {
    diff.z = speed;
    engine::Object& city = GetObject();
    engine::Vec3 p = city.LocalPosition() - diff;
    if (p.z < kCityReturnZ) p.z = 0;
    city.SetLocalPosition(p);
}

}  // namespace game::frontend
