// The level controller's strike button.

#include <game/level/game_manager.h>

#include <game/combat/animator.h>
#include <game/combat/bike_animation.h>
#include <game/combat/bike_control.h>

namespace game {

void GameManager::HitAction(bool hit) {
    Bike_Control->CanHit = hit;
    // With an enemy in reach the next physics step deals the strike.
    if (!hit || Bike_Control->EnemyActive || !Bike_Animation) return;
    if (Bike_Animation->animator) Bike_Animation->animator->SetTrigger(RiderAnimationIds::Get().HitLeft);
    Bike_Animation->DrawWeapon(Bike_Animation->WeaponLeft);
    Invoke(&GameManager::enableIK, "enableIK", 1);
}

void GameManager::enableIK() {
    if (Bike_Animation) Bike_Animation->StowWeapons();
}

}  // namespace game
