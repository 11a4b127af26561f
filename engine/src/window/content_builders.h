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
/// Engine loops, effects and the two music tracks.
void BuildSounds(std::vector<SoundData>& out);

}  // namespace engine::content
