/*
 * Moves the player between boot, menu, game and results with one scene load per step. The level
 * number travels in the store, the scene to open in Loading::LevelToLoad, and the outcome in
 * GameManager::instance, which ResultPage reads once, when it is created.
 */
#include <game/frontend/simple_pages.h>

#include <game/level/game_manager.h>
#include <game/level/level_data.h>

#include <engine/store.h>
#include <engine/world.h>

namespace game {

void BootFlow::OnStart() { GetWorld().LoadScene("Menu"); }

void QuickMenu::RegisterOperations(engine::ComponentType& type) { type.Add("Play", &QuickMenu::Play); }

void QuickMenu::Play() {
    engine::Store& store = GetWorld().GetStore();
    // Levels count from 1: a stored 0 or negative number becomes 1, while a stored 4 is kept.
    if (store.GetInt("SelectedLevel") < 1) store.SetInt("SelectedLevel", 1);
    Loading::LevelToLoad = "Game";
    GetWorld().LoadScene("Loading");
}

void ResultPage::RegisterOperations(engine::ComponentType& type) {
    type.Add("Retry", &ResultPage::Retry);
    type.Add("Home", &ResultPage::Home);
}

void ResultPage::OnCreate() {
    if (!outcomeText) return;
    const GameManager* run = GameManager::instance;
    if (!run) outcomeText->text = "NO LEVEL PLAYED";
    else outcomeText->text = "LEVEL " + std::to_string(run->SelLevel) + (run->LevelCompleted ? " COMPLETE" : " FAILED");
}

void ResultPage::Retry() {
    Loading::LevelToLoad = "Game";
    GetWorld().LoadScene("Loading");
}

void ResultPage::Home() { GetWorld().LoadScene("Menu"); }

}  // namespace game
