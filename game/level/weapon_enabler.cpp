#include <game/level/weapon_enabler.h>

#include <game/level/game_manager.h>

#include <engine/log.h>
#include <engine/store.h>
#include <engine/world.h>

namespace game {

void WeaponEnabler::RegisterOperations(engine::ComponentType& type) {
    type.Add("UpdateWeapon", &WeaponEnabler::UpdateWeapon);
}

void WeaponEnabler::OnCreate() {
    Weapons = GetObject().Children();
    for (engine::Object* weapon : Weapons) weapon->SetActive(false);
    UpdateWeapon();
}

void WeaponEnabler::UpdateWeapon() {
    if (Weapons.empty()) return;
    for (engine::Object* weapon : Weapons) weapon->SetActive(false);
    // Without a level controller (a rider outside a level) the chosen weapon is shown.
    const bool useDefault = level && level->UsesDefaultWeapon();
    int index = useDefault ? 0 : GetWorld().GetStore().ReadInt("SelWep");
    if (index < 0 || index >= static_cast<int>(Weapons.size())) {
        // A stored number this set has no model for: the rider still holds a weapon.
        engine::LogError("{}: SelWep {} has no weapon model ({} children); showing the default weapon",
                         GetObject().Name(), index, Weapons.size());
        index = 0;
    }
    Weapons[index]->SetActive(true);
}

}  // namespace game
