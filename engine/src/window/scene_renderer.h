#pragma once
// Draws the scene's meshes as the camera sees them: one directional light
// with ambient, linear distance fog, material colour, optional texture and
// emission, plus the particles of the emitters. Renderers are grouped by
// mesh and texture and each group goes out as one instanced draw call;
// meshes with a stand-in for afar are drawn as it when far enough away.

#include "game_area.h"
#include "gpu_textures.h"
#include "mat4.h"
#include "name_cache.h"
#include "scene_view.h"

#include <engine/window.h>

#include <epoxy/gl.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::gfx {

class SceneRenderer {
public:
    /// Uploads every library mesh; the shaders wait for CompilePrograms.
    void Create(const ContentLibrary& content, bool gles);
    /// Compiles the shaders, once: some milliseconds on a software
    /// rasteriser, which a frame with no camera does without. True once they
    /// are ready; false with `error` when GL fails.
    bool CompilePrograms(std::string& error);
    bool ProgramsReady() const { return programsReady_; }
    /// True when `view` has something for the programs to draw: a camera
    /// and meshes or particles.
    bool HasSomethingToDraw(const SceneView& view) const {
        return view.camera && (!view.meshes.empty() || !view.emitters.empty() || !particles_.empty());
    }
    void Destroy();
    /// Clears `area` to the camera's background and, once the programs are
    /// ready, draws in it; `dt` (game seconds) moves the particles.
    void Draw(const SceneView& view, const ContentLibrary& content, GpuTextures& textures, float dt, PixelArea area,
              RenderStats& stats);

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        Vec3 centre, halfSize;  // of the bounds, in the mesh's frame
        int far = -1;           // the stand-in seen from afar, or -1
        float farDistance = 0;
        float nearDistance = 0;
        uint32_t place = 0;     // in drawOrder_
    };
    struct Instance {
        float model[16];
        float color[4];
        float emissive[4];
    };
    // Draw keys: see-through last, then the mesh's place in size order,
    // texture and distance.
    static constexpr uint64_t kTransparentBit = uint64_t{1} << 62;
    static constexpr int kMeshShift = 36, kTextureShift = 16;
    struct Item {
        uint64_t key;
        uint32_t index;
        bool operator<(const Item& o) const { return key < o.key; }
    };
    struct Particle {
        Vec3 position, velocity;
        Color color;
        float age = 0, life = 0, size = 0;
    };

    void CreateMesh(const ContentLibrary& content, int id, GpuMesh& m);
    void AddInstance(int mesh, int texture, const Mat4& model, Color color, Vec3 emissive, Vec3 eye, float reach,
                     RenderStats& stats);
    int MeshOf(const Item& item) const { return drawOrder_[static_cast<size_t>((item.key >> kMeshShift) & 0xFFFFF)]; }
    void StepParticles(const SceneView& view, float dt);
    /// Points the bound mesh's per-instance attributes at instance `first` of the instance buffer.
    void PointInstanceAttributes(size_t first);
    /// Draws items [begin, end), flushing once `flushAfter` triangles are drawn (0: never).
    void DrawItems(size_t begin, size_t end, GpuTextures& textures, const ContentLibrary& content, int flushAfter,
                   RenderStats& stats);

    struct Program {
        GLuint id = 0;
        GLint viewProj = -1, camera = -1, lightDir = -1, lightColor = -1, ambient = -1, fogColor = -1, fog = -1;
    };

    std::vector<GpuMesh> meshes_;
    std::vector<int> drawOrder_;  // mesh ids, biggest first
    bool software_ = false;       // a software rasteriser draws the frame
    bool baseInstance_ = false;   // draws can start at an instance
    bool gles_ = false;
    bool programsReady_ = false;
    Program programs_[2];  // untextured, textured
    GLuint instanceBuffer_ = 0;
    size_t instanceCapacity_ = 0;
    NameCache meshNames_, textureNames_;
    int boxMesh_ = -1;

    float planes_[6][4] = {};
    std::vector<Instance> instances_, sorted_;
    std::vector<Item> items_;

    std::vector<Particle> particles_;
    std::unordered_map<const void*, float> emitterCarry_;
    std::minstd_rand random_{12345};

    Environment defaultEnvironment_;
};

}  // namespace engine::gfx
