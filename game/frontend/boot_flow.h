#pragma once
// The boot scene's step: until the promotion shell runs the boot, it opens
// the menu at once. And the marker that keeps the boot scene's shell object
// alive across every scene load.

#include <engine/object.h>

namespace game::frontend {

/// Opens the "Menu" scene on its first frame.
class BootFlow : public engine::ComponentOf<BootFlow> {
public:
    static constexpr const char* kTypeName = "BootFlow";
    void OnStart() override;
};

/// On a root object: the object and everything below it outlive the scene
/// that built them and go only with the world.
class KeepAcrossScenes : public engine::ComponentOf<KeepAcrossScenes> {
public:
    static constexpr const char* kTypeName = "KeepAcrossScenes";
    void OnCreate() override;
};

}  // namespace game::frontend
