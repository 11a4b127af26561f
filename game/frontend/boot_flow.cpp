/*
 * Marks the topmost ancestor, not just the component's own object, as kept alive.
 */
#include <game/frontend/boot_flow.h>

#include <engine/world.h>

namespace game::frontend {

void KeepAcrossScenes::OnCreate() { GetWorld().KeepAlive(GetObject().Root()); }

}  // namespace game::frontend
