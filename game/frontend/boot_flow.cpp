#include <game/frontend/boot_flow.h>

#include <engine/world.h>

namespace game::frontend {

void BootFlow::OnStart() { GetWorld().LoadScene("Menu"); }

}  // namespace game::frontend
