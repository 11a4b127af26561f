#include <game/frontend/boot_flow.h>

#include <engine/world.h>

namespace game::frontend {

void BootFlow::OnStart() { GetWorld().LoadScene("Menu"); }

void KeepAcrossScenes::OnCreate() { GetWorld().KeepAlive(GetObject().Root()); }

}  // namespace game::frontend
