// The rider's side of the player bike: finish line, checkpoints, strike zones
// and collisions. Filled in with the combat layer.

#include <game/combat/bike_control.h>

namespace game {

void BikeControl::OnTriggerStay(engine::Collider&) {}
void BikeControl::OnTriggerExit(engine::Collider&) {}
void BikeControl::OnCollision(const engine::Collision&) {}

}  // namespace game
