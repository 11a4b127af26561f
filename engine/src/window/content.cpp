/*
 * Keeps the engine's meshes, textures and sounds in vectors, where an item's index is its id. The
 * constructor builds the meshes and textures but gives sounds just their names, so FindSound works
 * before a sample exists. Sound then synthesises each one when it is first asked for.
 */
#include <engine/content.h>

#include "content_builders.h"

namespace engine {

float SoundData::Length() const { return static_cast<float>(samples.size()) / kSoundRate; }

ContentLibrary::ContentLibrary() {
    content::BuildSceneryMeshes(meshes_);
    content::BuildVehicleMeshes(meshes_);
    content::BuildTextures(textures_);
    for (const content::SoundRecipe& recipe : content::SoundRecipes()) {
        sounds_.push_back({});
        sounds_.back().name = recipe.name;
    }
    soundsMade_.assign(sounds_.size(), false);
}

const SoundData& ContentLibrary::Sound(int id) const {
    const size_t i = static_cast<size_t>(id);
    if (!soundsMade_[i]) {
        // The whole entry is replaced, name included, so a recipe must return a sound bearing its
        // own name or FindSound would lose it.
        sounds_[i] = content::SoundRecipes()[i].make();
        soundsMade_[i] = true;
    }
    return sounds_[i];
}

template <class T> static int FindByName(const std::vector<T>& items, std::string_view name) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return static_cast<int>(i);
    return -1;
}

int ContentLibrary::FindMesh(std::string_view name) const { return FindByName(meshes_, name); }
int ContentLibrary::FindTexture(std::string_view name) const { return FindByName(textures_, name); }
int ContentLibrary::FindSound(std::string_view name) const { return FindByName(sounds_, name); }

int ContentLibrary::SetTexture(std::string name, int width, int height, std::vector<uint8_t> rgba, bool repeat) {
    // Four bytes per pixel: 2 by 3 needs exactly 24. A refused call changes nothing.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return -1;
    int id = FindTexture(name);
    if (id < 0) {
        textures_.push_back({});
        id = static_cast<int>(textures_.size()) - 1;
        textures_[id].version = 0;
    }
    TextureData& t = textures_[id];
    t.name = std::move(name);
    t.width = width;
    t.height = height;
    t.rgba = std::move(rgba);
    t.repeat = repeat;
    // A new texture ends at version 1; each replacement adds one.
    ++t.version;
    return id;
}

}  // namespace engine
