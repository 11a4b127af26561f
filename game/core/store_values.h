#pragma once
// What the game's numbers in the progress store may hold. A read of a value
// outside its range (engine::Store::ReadInt) sets the value aside and the key
// starts over from its default. Keys whose readers handle any number (a bike
// number clamped to the bikes on offer, a flag compared with 1) take the
// whole 32-bit range.

#include <engine/store.h>

#include <cstdint>

namespace game {

/// Coin balances and counts (levels unlocked, kill records): never below 0.
inline constexpr engine::IntRange kCountRange{0, INT32_MAX};
/// A level number stored for the next run: 1 or more. One past the last
/// level is refused by the level controller with a message naming it.
inline constexpr engine::IntRange kLevelNumberRange{1, INT32_MAX};

}  // namespace game
