#pragma once
// The boot scene's step: until the promotion shell runs the boot, it opens
// the menu at once.

#include <engine/object.h>

namespace game::frontend {

/// Opens the "Menu" scene on its first frame.
class BootFlow : public engine::ComponentOf<BootFlow> {
public:
    static constexpr const char* kTypeName = "BootFlow";
    void OnStart() override;
};

}  // namespace game::frontend
