/*
 * Hands out list positions as ids for named axes and keys. AxisId and KeyId add an unknown name,
 * while the Find methods return -1; entries are only appended here, so ids stay valid.
 */
#include <engine/input.h>

namespace engine {

int Input::AxisId(std::string_view name) {
    int id = FindAxis(name);
    if (id >= 0) return id;
    axes_.push_back({std::string(name), 0});
    return static_cast<int>(axes_.size()) - 1;
}

int Input::KeyId(std::string_view name) {
    int id = FindKey(name);
    if (id >= 0) return id;
    keys_.push_back({std::string(name), false, false});
    return static_cast<int>(keys_.size()) - 1;
}

int Input::FindAxis(std::string_view name) const {
    for (size_t i = 0; i < axes_.size(); ++i)
        if (axes_[i].name == name) return static_cast<int>(i);
    return -1;
}

int Input::FindKey(std::string_view name) const {
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i].name == name) return static_cast<int>(i);
    return -1;
}

// World::Frame calls this after the game's steps, so they all see the press.
void Input::EndFrame() {
    for (KeyState& k : keys_) k.pressed = false;
}

}  // namespace engine
