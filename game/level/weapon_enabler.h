#pragma once
// A weapon set of the rider: one place on the rider where a weapon can be
// shown, holding the weapon models as children. It shows the weapon chosen on
// the weapon page, or the default weapon while the level controller says so.

#include <game/combat/ride_level.h>

#include <engine/object.h>

#include <vector>

namespace game {

class WeaponEnabler : public engine::ComponentOf<WeaponEnabler>, public LevelUser {
public:
    static constexpr const char* kTypeName = "WeaponEnabler";
    static void RegisterOperations(engine::ComponentType& type);

    /// The set's children in child order, collected when the set is created:
    /// child 0 is the default weapon, child k the weapon numbered k on the weapon page.
    std::vector<engine::Object*> Weapons;

    /// Shows the default weapon when the level controller's isDefWeapon is
    /// set, else child "SelWep"; a set without children ignores it.
    void UpdateWeapon();

    void OnCreate() override;
};

}  // namespace game
