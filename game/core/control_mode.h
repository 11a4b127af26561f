#pragma once
// The player bike's control scheme, chosen in the settings and the scene data.

namespace game {

enum class ControlMode { simple = 1, touch = 2 };

}  // namespace game
