#pragma once
// The level selection page: a carousel of the levels with wrap-around, locks
// on the levels not yet unlocked, progress bars on the completed ones and the
// coin balance. Choosing an open level moves the menu on to the weapon page.

#include <game/core/seams/balance.h>

#include <engine/object.h>
#include <engine/ui.h>

#include <vector>

namespace game::frontend {

class MenuManager;

class LevelSelection : public engine::ComponentOf<LevelSelection> {
public:
    static constexpr const char* kTypeName = "LevelSelection";
    static void RegisterOperations(engine::ComponentType& type);

    /// The page, set when it is created; cleared when it goes.
    static inline LevelSelection* Instance = nullptr;
    /// Index of the select button shown and of the level picture shown; kept across scenes.
    static inline int missionSelectIndex = 0;
    static inline int bikeIndex = 0;

    /// The menu the page belongs to, set when the menu scene is built.
    MenuManager* menu = nullptr;
    /// Per level, level N at index N − 1. Each picture has two children:
    /// child 0 is hidden and child 1 shown once the level is open.
    std::vector<engine::Image*> menuTrackImages;
    /// Select buttons, each an image with a button that calls SelectLevel(its level).
    std::vector<engine::Image*> selectMission;
    /// Lock marks and progress bar fills, one per level.
    std::vector<engine::Image*> locksIMG;
    std::vector<engine::Image*> barFillings;
    /// Labels of the select buttons, one per level (entries may be null): they
    /// read "PLAY LEVEL N" on an open level and "LOCKED" on a locked one.
    std::vector<engine::Text*> selectLabels;
    /// Coin balance, rewritten in the frame after any change.
    engine::Text* TOtalMoney = nullptr;

    /// "LevelsUnlocked" and "SelectedLevel" as read when the page started.
    int unlockedLevels = 0;
    int myLvl = 0;

    /// Steps picture and button one level on or back, wrapping at both ends.
    void nextArrow();
    void prevArrow();
    /// Steps the button alone, wrapping at both ends.
    void nextArrowLs();
    void prevArrowLs();
    /// Shows only the button, the picture or the bar of the current index.
    void MissionSelect();
    void CycleVehicles();
    void BarFilling();
    /// Opens the levels up to "LevelsUnlocked" and locks the rest.
    void CheckLocks();
    /// Stores `level` (1-based) as "SelectedLevel" and shows the weapon page, when it is open.
    void SelectLevel(int level);
    /// True when `level` is one of the page's levels, 1 to the number of pictures.
    bool IsLevel(int level) const;

    void OnCreate() override;
    void OnStart() override;
    void OnFrameStep(float dt) override;
    void OnDestroy() override;

private:
    seams::BalanceWatch balance_;
};

}  // namespace game::frontend
