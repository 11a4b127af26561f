#pragma once
// The real front-end scenes on the scripted-scene fixture: the shipped scene
// data, every scene registered, scene loads recorded, and the shared values
// that outlive a scene put back to their launch state.

#include "scene_fixture.h"

#include <game/frontend/level_selection.h>
#include <game/frontend/menu_manager.h>
#include <game/frontend/sound_manager.h>
#include <game/level/game_manager.h>
#include <game/level/level_data.h>
#include <game/scenes/scenes.h>

#include <engine/ui.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace test {

class FrontendFixture : public SceneFixture {
protected:
    FrontendFixture() : data(game::LoadGameData(game::DefaultAssetDir())) {
        game::RegisterGameTypes();
        game::RegisterScenes(*world, data);
        world->OnSceneLoaded([this](engine::Scene& s, engine::LoadMode) { loads.push_back(s.name); });
        game::frontend::MenuManager::DefaultMenu = game::frontend::Menu::MainMenu;
        game::Loading::LevelToLoad = "Menu";
        game::GameManager::lastRun = {};
    }
    ~FrontendFixture() override { game::GameManager::lastRun = {}; }

    /// Opens the "Menu" scene and runs its first frame (the menu start).
    game::frontend::MenuManager& OpenMenu() {
        world->LoadScene("Menu");
        world->ApplyPendingSceneChange();
        Step();
        return *game::frontend::MenuManager::instance;
    }
    /// Shows menu page `index` and runs a frame so the page starts.
    engine::Object& ShowPage(int index) {
        game::frontend::MenuManager::instance->ShowMenu(index);
        Step();
        return *game::frontend::MenuManager::instance->AllMenus[index];
    }
    engine::Object& Page(int index) { return *game::frontend::MenuManager::instance->AllMenus[index]; }

    static engine::Object& Find(engine::Object& root, std::string_view name) {
        engine::Object* o = root.FindDescendant(name);
        if (!o) ADD_FAILURE() << "no object " << name << " under " << root.Name();
        return o ? *o : root;
    }
    static engine::Button& ButtonOf(engine::Object& root, std::string_view name) {
        return *Find(root, name).Get<engine::Button>();
    }
    /// Presses the button `name` below `root` as a player would; false when it could not be pressed.
    static bool Click(engine::Object& root, std::string_view name) { return ButtonOf(root, name).Click(); }

    /// The index of the only active entry of `objects`, or -1 (none or several); null entries count as hidden.
    template <class T> static int ShownIndex(const std::vector<T*>& objects) {
        int shown = -1;
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i] && Obj(objects[i]).ActiveSelf()) {
                if (shown >= 0) return -1;
                shown = static_cast<int>(i);
            }
        return shown;
    }

    game::GameData data;
    std::vector<std::string> loads;

private:
    static engine::Object& Obj(engine::Object* o) { return *o; }
    static engine::Object& Obj(engine::Component* c) { return c->GetObject(); }
};

}  // namespace test
