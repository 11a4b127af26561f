#pragma once
// The more-games strip of the level-complete page: one tile at a time, the
// next one at each opening (across runs), each opening its game's link. The
// tiles get their pictures once the configuration documents' more-games
// pictures have all arrived.

#include <engine/object.h>
#include <engine/ui.h>

#include <string>
#include <vector>

namespace game::promo {

/// The picture name tile `index` draws: the texture the more-games picture
/// of that position is turned into when it arrives.
std::string MoreGamesSpriteName(int index);

class LCMoreGames : public engine::ComponentOf<LCMoreGames> {
public:
    static constexpr const char* kTypeName = "LCMoreGames";
    static void RegisterOperations(engine::ComponentType& type);

    /// Set when it is created.
    static inline LCMoreGames* instance = nullptr;

    /// One tile per possible picture, each with an image; set when the scene is built.
    std::vector<engine::Image*> MGList;
    bool IsCreatedMGList = false;
    int MgListCount = 0;

    /// Every more-games picture is in: tile i shows picture i.
    void CreateMGList(int count);
    /// Shows the tile after the one shown last.
    void Open();
    /// Opens the link of entry `index`.
    void MGBtnClick(int index);
    void Close();

    /// Registers `instance` and hides the strip.
    void OnCreate() override;
    void OnDestroy() override;
    unsigned StepHooks() const override { return 0; }
};

}  // namespace game::promo
