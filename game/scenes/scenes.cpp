/*
 * Prepares a world to run the game: one function registers the component types by name, the other
 * adds the scenes and the listeners for finished loads. Types come first, because the scene
 * builders bind buttons to operations by name. No scene is built here; the world keeps closures
 * that build one when it is loaded. Outside the boot scene, those closures make sure the shared
 * shell exists before they build the scene itself.
 */
#include <game/scenes/scenes.h>

#include <game/scenes/scene_builders.h>

#include <game/combat/bike_camera.h>
#include <game/combat/bike_control.h>
#include <game/combat/animator.h>
#include <game/combat/bike_animation.h>
#include <game/combat/dummy_player.h>
#include <game/combat/enemy_pooling.h>
#include <game/combat/gameplay_handler.h>
#include <game/combat/traffic_car.h>
#include <game/combat/pickups.h>
#include <game/level/game_manager.h>
#include <game/level/hud_presenter.h>
#include <game/level/kill_stats.h>
#include <game/level/level_data.h>
#include <game/level/level_timer.h>
#include <game/level/life_popup.h>
#include <game/level/road_pooling.h>
#include <game/level/weapon_enabler.h>
#include <game/story/story_boards.h>
#include <game/story/story_director.h>
#include <game/story/text_typer.h>
#include <game/frontend/boot_flow.h>
#include <game/frontend/car_selection.h>
#include <game/frontend/level_selection.h>
#include <game/frontend/menu_manager.h>
#include <game/frontend/motion.h>
#include <game/frontend/notice.h>
#include <game/frontend/results.h>
#include <game/frontend/sound_manager.h>
#include <game/frontend/weapon_selection.h>
#include <game/promo/ad_manager.h>
#include <game/promo/callbacks_controller.h>
#include <game/promo/coins_added_popup.h>
#include <game/promo/desktop_web_view.h>
#include <game/promo/exit_popup.h>
#include <game/promo/full_screen_controller.h>
#include <game/promo/lc_more_games.h>
#include <game/promo/promo_buttons.h>
#include <game/promo/rate_page.h>
#include <game/promo/share_page.h>
#include <game/promo/social_btns_controller.h>
#include <game/promo/strip_place.h>
#include <game/promo/menu_ad_page.h>
#include <game/promo/web_view_controller.h>
#include <game/promo/welcome_gift_page.h>
#include <game/services/firebase_manager.h>
#include <game/services/play_services_controller.h>
#include <game/services/services_screens.h>
#include <game/promo/ad_controller.h>
#include <game/promo/banner_ad.h>
#include <game/promo/house_ads_screen.h>

#include <engine/audio.h>
#include <engine/physics.h>
#include <engine/render.h>
#include <engine/ui.h>

namespace game {

// Each call is made for its effect of registering the type, so the returned value is dropped. A
// new component that scripts, buttons or data refer to by name needs a line here as well.
void RegisterGameTypes() {
    // Engine types first, so scripts can name them too.
    engine::RigidBody::StaticType();
    engine::BoxCollider::StaticType();
    engine::WheelCollider::StaticType();
    engine::FixedJoint::StaticType();
    engine::AudioSource::StaticType();
    engine::MeshRenderer::StaticType();
    engine::Camera::StaticType();
    engine::Button::StaticType();

    GameManager::StaticType();
    HudPresenter::StaticType();
    LevelData::StaticType();
    Loading::StaticType();
    BikeControl::StaticType();
    BikeCamera::StaticType();
    BikeGauge::StaticType();
    Animator::StaticType();
    BikeAnimation::StaticType();
    VX_TrafficCar::StaticType();
    CarCamera::StaticType();
    DummyPlayer::StaticType();
    DummyPosition::StaticType();
    VX_GamePlayHandler::StaticType();
    EnemyPooling::StaticType();
    TimerScript::StaticType();
    SavePopUp::StaticType();
    CurrentLevelKillStats::StaticType();
    WeaponEnabler::StaticType();
    VX_RoadPooling::StaticType();
    VX_SetLightmapsManually::StaticType();
    AddCoins::StaticType();
    SetCoinsPack::StaticType();
    BoosterHandler::StaticType();
    Rotate::StaticType();
    WinPartiles::StaticType();
    PickUpVolume::StaticType();
    TextTyper::StaticType();
    StoryBoards::StaticType();
    StoryBoardPlayer::StaticType();
    StoryCard::StaticType();
    StoryDirector::StaticType();
    // Types of the nested namespaces are spelled with their qualifier, as only the game namespace
    // itself is open here.
    frontend::MenuManager::StaticType();
    frontend::MenuCityMoment::StaticType();
    frontend::LevelSelection::StaticType();
    frontend::CarSelection::StaticType();
    frontend::WeaponSelection::StaticType();
    frontend::WeaponPanel::StaticType();
    frontend::Results::StaticType();
    frontend::SoundManager::StaticType();
    frontend::Settings::StaticType();
    frontend::Trackstweener::StaticType();
    frontend::ButtonHighLightScript::StaticType();
    frontend::ScaleObj::StaticType();
    frontend::TextureTest::StaticType();
    frontend::Notice::StaticType();
    frontend::KeepAcrossScenes::StaticType();
    // The advertising, service and promotion types are registered in every run, even when
    // RegisterScenes later gets no networks or a null client. Only the objects are left out then,
    // and the names stay known.
    promo::AdController::StaticType();
    promo::bannerAd::StaticType();
    promo::HouseAdsScreen::StaticType();
    services::FirebaseManager::StaticType();
    services::PlayServicesController::StaticType();
    services::GameServicesScreens::StaticType();
    promo::AdManager::StaticType();
    promo::CallbacksController::StaticType();
    promo::CoinsAddedPopUp::StaticType();
    promo::WelcomeGiftPage::StaticType();
    promo::FullScreenController::StaticType();
    promo::ExitPopUp::StaticType();
    promo::WebViewController::StaticType();
    promo::DesktopWebView::StaticType();
    promo::LCMoreGames::StaticType();
    promo::RatePage::StaticType();
    promo::SharePage::StaticType();
    promo::SocialBtnsController::StaticType();
    // These two are added by PlaceStrip to the scenes' own pages and overlays, while the strips
    // they steer belong to the shell.
    promo::PromoStripPlace::StaticType();
    promo::PromoStripCover::StaticType();
    promo::FBLikeHandler::StaticType();
    promo::FBShareHandler::StaticType();
    promo::YoutubeSubscribeHandler::StaticType();
    promo::TwitterFollowHandler::StaticType();
    promo::InstagramFollowHandler::StaticType();
    promo::ShowLBHandler::StaticType();
    promo::ShowAchHandler::StaticType();
    promo::RateBtnHandler::StaticType();
    promo::MenuAdPage::StaticType();
}

// Besides the scenes, this adds two load listeners to the world, so call it once for a world; a
// second call would append the scenes again and notify twice for each load.
void RegisterScenes(engine::World& world, const GameData& data, const services::ServiceClients& clients,
                    promo::HouseAdNetworks* ads) {
    // The closures below outlive this call, so they capture a pointer to the caller's data instead
    // of copying it. Each build reads the same object, which is why it must outlive the world.
    const GameData* d = &data;
    // The order of registration sets the build positions: in an empty list Boot is 0, Menu 1,
    // Loading 2, Game 3 and Result 4. The manager is told these positions on each load, so a new
    // scene belongs at the end. Boot is registered apart from the others because its builder also
    // takes the clients and the networks.
    world.RegisterScene("Boot",
                        [d, clients, ads](engine::World& w, engine::Scene& s) { BuildBootScene(w, s, *d, clients, ads); });
    // A run that starts in another scene still has the shell (the manager,
    // its companions, the services), built first by whichever scene comes
    // first, without the boot scene's start.
    using Builder = void (*)(engine::World&, engine::Scene&, const GameData&);
    // Wraps a plain scene builder in a closure with the signature the world expects. The clients
    // are copied into it, since the parameter may be gone by the time a scene loads; what they
    // point to is not copied.
    auto withShell = [d, clients, ads](Builder build) {
        return [d, clients, ads, build](engine::World& w, engine::Scene& s) {
            // Runs on every load of these scenes but builds only once: BuildShellObject returns at
            // once if the object is there. A run that starts in "Game" builds the shell here, and
            // a later load of "Menu" just finds it. The false counts only for that first build, so
            // it cannot undo a boot flow already set up.
            BuildShellObject(w, *d, clients, ads, false);
            // Comes after the shell, so the scene's builder can count on the shell's objects being
            // there.
            build(w, s, *d);
        };
    };
    world.RegisterScene("Menu", withShell(&BuildMenuScene));
    world.RegisterScene("Loading", withShell(&BuildLoadingScene));
    world.RegisterScene("Game", withShell(&BuildGameScene));
    world.RegisterScene("Result", withShell(&BuildResultScene));
    // The gameplay holder of the running level hears of every finished load.
    world.OnSceneLoaded([](engine::Scene&, engine::LoadMode) {
        // The instance is looked up at each load and not captured, because the holder belongs to a
        // level and changes with it. Where no level is running it is null and the load is passed
        // over.
        if (VX_GamePlayHandler* holder = VX_GamePlayHandler::_instance) holder->OnSceneLoaded();
    });
    // The promotion manager watches every load while it is active.
    world.OnSceneLoaded([](engine::Scene& scene, engine::LoadMode mode) {
        // The null test must stand before the IsActiveAndEnabled call. A manager that exists but
        // is switched off is not told of the load, and nothing is stored to tell it later.
        if (promo::AdManager* manager = promo::AdManager::instance; manager && manager->IsActiveAndEnabled())
            manager->OnSceneLoaded(scene.buildIndex, mode);
    });
}

}  // namespace game
