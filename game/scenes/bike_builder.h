#pragma once
// Builds a player bike's object tree from its data.

#include <game/core/game_data.h>

#include <engine/world.h>

namespace game {

/// Height of a bike's root above the road surface when it rests on its
/// wheels, world units; the builder places the bike there (x = z = 0).
float BikeRestHeight(const BikeDef& def);

/// A complete player bike named "Bike_<def.name>", tag "Player", layer 8,
/// riding along +z: rigid body and collision box, body, rider, handlebar,
/// axles and wheels, sound sources, brake lamps, boost flames, two camera
/// views and the take-down splash, with its BikeControl wired to them.
/// The BikeControl keeps the default control scheme (simple); the caller
/// sets `controlMode` (and renames or places the bike) before it comes alive.
/// The objects belong to `world`'s current scene, under `parent` when given.
engine::Object& BuildPlayerBike(engine::World& world, const BikeDef& def, engine::Object* parent);

}  // namespace game
