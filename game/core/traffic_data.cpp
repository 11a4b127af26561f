/*
 * Keeps one shared settings object, created on first use; references from Get stay valid and show
 * whatever Set last stored.
 */
#include <game/core/traffic_data.h>

#include <utility>

namespace game {

namespace {

VX_TarvoProperties& SharedProperties() {
    static VX_TarvoProperties properties;
    return properties;
}

}  // namespace

const VX_TarvoProperties& VX_TarvoProperties::Get() { return SharedProperties(); }

void VX_TarvoProperties::Set(VX_TarvoProperties properties) { SharedProperties() = std::move(properties); }

}  // namespace game
