#pragma once
// The weapon page: a carousel of the seven weapons with their stat
// and name cards, and per weapon a panel that sells it or selects it.
// Selecting a weapon starts the chosen level through the loading scene.

#include <game/core/seams/balance.h>

#include <engine/object.h>
#include <engine/ui.h>

#include <vector>

namespace game::frontend {

class WeaponSelection : public engine::ComponentOf<WeaponSelection> {
public:
    static constexpr const char* kTypeName = "WeaponSelection";
    static void RegisterOperations(engine::ComponentType& type);

    /// Previews, stat cards and name cards, weapon 1 first.
    std::vector<engine::Object*> AllWeapons;
    std::vector<engine::Object*> allSpecifications;
    std::vector<engine::Object*> allKnifeNames;
    /// Entry shown in each list, 0 … 6.
    int index = 0, indexSpecification = 0, indexKnifes = 0;
    /// Coin balance, rewritten in the frame after any change.
    engine::Text* MOneyText = nullptr;

    /// Steps every list one weapon right (`inc`) or left, stopping at the ends.
    void ChangeWeapon(bool inc);

    void OnStart() override;
    void OnFrameStep(float dt) override;

private:
    seams::BalanceWatch balance_;
};

/// One weapon's buy and select buttons with its price.
class WeaponPanel : public engine::ComponentOf<WeaponPanel> {
public:
    static constexpr const char* kTypeName = "WeaponPanel";
    static void RegisterOperations(engine::ComponentType& type);

    /// Font size of the price of a weapon not yet bought.
    static constexpr int kPriceFontSize = 32;

    /// The weapon's number, 1-based; stored when it is selected.
    int WeaponNum = 1;
    /// Coins.
    int WeaponCost = 0;
    /// Selectable; true from the scene for the default weapon, else once bought.
    bool Unlocked = false;
    /// Buy and select buttons; the price, or "Available" once unlocked.
    engine::Object* Buy = nullptr;
    engine::Object* Select = nullptr;
    engine::Text* PriceText = nullptr;

    /// Shows the select button when unlocked, else the buy button and the price.
    void CheckStatus();
    /// Buys the weapon when the balance covers its cost.
    void BuyWeapon();
    /// Stores the weapon as the choice and opens the loading scene for the level.
    void SelectWeapon();

    void OnStart() override;
};

}  // namespace game::frontend
