// The level controller's strike button.

#include <game/level/game_manager.h>

#include <game/combat/animator.h>
#include <game/combat/bike_animation.h>
#include <game/combat/bike_control.h>

namespace game {

void GameManager::HitAction(bool hit) {
    Bike_Control->CanHit = hit;
    // With an enemy in reach the next physics step deals the strike.
    strikeArmedFor_ = 0;
    if (!hit || Bike_Control->EnemyActive || !Bike_Animation) return;
    if (Bike_Animation->animator) Bike_Animation->animator->SetTrigger(RiderAnimationIds::Get().HitLeft);
    Bike_Animation->DrawWeapon(Bike_Animation->WeaponLeft);
    Invoke(&GameManager::enableIK, "enableIK", 1);
}

// A press strikes a rider who comes into reach within kStrikeGrace of it, as
// a press a moment before the bike rides up to him should. Left armed beyond
// that, a swing in the air would strike the next rider whose zone the bike
// enters, seconds after the press.
void GameManager::OnPhysicsStep(float dt) {
    if (!Bike_Control || !Bike_Control->CanHit) return;
    // The small allowance keeps a whole number of steps from falling one short.
    if (strikeArmedFor_ + 1e-4f >= kStrikeGrace) Bike_Control->CanHit = false;
    else strikeArmedFor_ += dt;
}

void GameManager::enableIK() {
    if (Bike_Animation) Bike_Animation->StowWeapons();
}

}  // namespace game
