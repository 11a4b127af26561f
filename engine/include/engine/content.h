#pragma once
// The content library: meshes, textures (also used as interface sprites) and
// sounds, all made by the program at start-up; nothing is loaded from files.
// It is plain data with no window or sound device behind it, so tools and
// tests can build and inspect it too. Looked up by name once (scene build,
// first sight of a renderer); frames use the returned ids.
//
// Mesh conventions (world axes: x right, y up, z forward):
//   "box"            unit cube centred on the origin (±0.5)
//   "wheel"          wheel of diameter 1 and width 1 turning about x, centred
//   "lamp"           unit box of lamp lens colour, centred (scaled by its object)
//   "road_a/b/c"     a road piece 100 long (z ±50), carriageway 16 wide, top of
//                    the asphalt at y 0; verges and scenery reach past ±8
//   "bike_1".."bike_10"  body without wheels or rider, about 0.5 x 0.8 x 1.9,
//                    centred on the body's middle; light parts take the tint
//   "rider"          seated rider, hips at the origin, hands forward at z ~0.6
//   "weapon_0".."weapon_7"  hand-held weapon, grip at the origin, reaching up +y
//   "car_sedan", "car_van", "car_truck", "enemy_rider"  vehicles facing +z,
//                    origin on the ground under the middle of the footprint,
//                    head lamps and tail lamps glow
//   "boss_marker"    floating chevron above a rider, origin at its bottom point
//   "finish_arch", "checkpoint_gate"  gates spanning the 16-wide road, feet at y 0
//   "coin", "booster"  pickups, centred, about 1 across
//   "road_c_far", "coin_far", "car_sedan_far", "car_van_far", "car_truck_far",
//   "enemy_rider_far"  stand-ins drawn for those meshes seen from afar
//   "city_block"     a block of buildings around a crossing for the menu backdrop,
//                    about 120 x 120, ground at y 0

#include <engine/math.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One vertex of a library mesh.
struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    /// Base colour, multiplied by the renderer's colour.
    Color color;
    Vec2 uv;
    /// 0 … 1: the vertex colour shines unlit at this strength (built-in lamps).
    float glow = 0;
};

/// An indexed triangle list; outward faces wind counter-clockwise about their normal
/// (the right-hand rule in world axes).
struct MeshData {
    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    /// Axis-aligned bounds of the vertices, world units in the mesh's own frame.
    Vec3 boundsMin, boundsMax;
    /// A simpler stand-in of about the same shape (a library mesh, "" for
    /// none) drawn instead once every point of the bounds is farther than
    /// `farDistance` world units from the camera.
    std::string farMesh;
    float farDistance = 0;
    /// Not drawn while some point of the bounds is nearer than this many
    /// world units to the camera (0: always drawn): a small prop the camera
    /// is about to pass through would fill the view for a frame or two.
    float nearDistance = 0;
};

/// An RGBA picture, rows from the top, 8 bits per channel.
struct TextureData {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    /// Tiles when true (ground textures); clamped at the edges otherwise (sprites).
    bool repeat = false;
    /// Raised each time the pixels are replaced, so a renderer knows to upload again.
    unsigned version = 1;
};

/// A mono sound at kSoundRate samples per second, values in −1 … 1.
struct SoundData {
    std::string name;
    std::vector<float> samples;
    /// Made to be looped without a click at the seam.
    bool loopable = false;
    float Length() const;
};

/// Samples per second of every library sound.
inline constexpr int kSoundRate = 44100;

class ContentLibrary {
public:
    /// Builds every mesh and texture (some tens of milliseconds); sounds are made on first use.
    ContentLibrary();

    /// Id of the mesh named `name`, or -1.
    int FindMesh(std::string_view name) const;
    const MeshData& Mesh(int id) const { return meshes_[id]; }
    int MeshCount() const { return static_cast<int>(meshes_.size()); }

    /// Id of the texture or sprite named `name`, or -1.
    int FindTexture(std::string_view name) const;
    const TextureData& Texture(int id) const { return textures_[id]; }
    int TextureCount() const { return static_cast<int>(textures_.size()); }
    /// Adds a picture (a downloaded image, say) or replaces the one of that
    /// name; `rgba` holds width × height × 4 bytes. Returns its id, or -1
    /// (nothing changed) when the size does not match.
    int SetTexture(std::string name, int width, int height, std::vector<uint8_t> rgba, bool repeat = false);

    /// Id of the sound named `name` (an AudioClip's name), or -1.
    int FindSound(std::string_view name) const;
    /// The sound's samples, synthesised the first time they are asked for
    /// (milliseconds, some tens for the music); valid as long as the library.
    const SoundData& Sound(int id) const;
    int SoundCount() const { return static_cast<int>(sounds_.size()); }

private:
    std::vector<MeshData> meshes_;
    std::vector<TextureData> textures_;
    mutable std::vector<SoundData> sounds_;
    mutable std::vector<bool> soundsMade_;
};

}  // namespace engine
