#pragma once
// The names under which the window writes keys into Input. A binding or a
// script that names a key no device writes would leave a key that never goes
// down, so readers of key names check them here when they load.

#include <string_view>

namespace engine {

/// Whether the window writes a key of this name: SDL's name for the key in
/// lower case ("space", "left shift", "f13", "keypad 00"), or the window's own
/// where the two differ ("page up", "page down", "enter" for the keypad's
/// enter, the keypad's digits and signs as "[1]", "[+]", "[.]"); one printable
/// character other than an upper-case letter ("a", "7", "/", "é"); or "pad "
/// and an SDL game controller button ("pad a", "pad leftshoulder").
bool IsKeyName(std::string_view name);

}  // namespace engine
