#pragma once
// The first pages around a level: the boot step that opens the menu, a
// one-button menu that starts the stored level, and a results page that says
// which outcome arrived. The full front end replaces the last two.

#include <engine/object.h>
#include <engine/ui.h>

namespace game {

/// Boot scene: opens the menu on its first frame.
class BootFlow : public engine::ComponentOf<BootFlow> {
public:
    static constexpr const char* kTypeName = "BootFlow";
    void OnStart() override;
};

/// Menu: "PLAY" starts the stored level (level 1 on a fresh install) through the loading scene.
class QuickMenu : public engine::ComponentOf<QuickMenu> {
public:
    static constexpr const char* kTypeName = "QuickMenu";
    static void RegisterOperations(engine::ComponentType& type);
    void Play();
};

/// Results: shows the outcome of the run the level controller kept.
class ResultPage : public engine::ComponentOf<ResultPage> {
public:
    static constexpr const char* kTypeName = "ResultPage";
    static void RegisterOperations(engine::ComponentType& type);
    engine::Text* outcomeText = nullptr;
    void OnCreate() override;
    void Retry();
    void Home();
};

}  // namespace game
