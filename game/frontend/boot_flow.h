#pragma once
// The marker that keeps the boot scene's shell object alive across every
// scene load (the boot flow itself is the promotion manager's start).

#include <engine/object.h>

namespace game::frontend {

/// On a root object: the object and everything below it outlive the scene
/// that built them and go only with the world.
class KeepAcrossScenes : public engine::ComponentOf<KeepAcrossScenes> {
public:
    static constexpr const char* kTypeName = "KeepAcrossScenes";
    void OnCreate() override;
};

}  // namespace game::frontend
