#pragma once
// The builders behind the content library, one per kind of content.

#include <engine/content.h>

#include <vector>

namespace engine::content {

/// Bikes, rider, weapons, traffic vehicles, pickups, markers and gates.
void BuildVehicleMeshes(std::vector<MeshData>& out);
/// Box, wheel, lamp, the three road sets and the menu's city block.
void BuildSceneryMeshes(std::vector<MeshData>& out);
/// Ground textures and interface sprites.
void BuildTextures(std::vector<TextureData>& out);
/// A sound the library can make: its name and what synthesises it.
struct SoundRecipe {
    const char* name;
    SoundData (*make)();
};
/// Engine loops, effects and the two music tracks, in id order.
const std::vector<SoundRecipe>& SoundRecipes();

}  // namespace engine::content
