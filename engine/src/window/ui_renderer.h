#pragma once
// Draws the laid-out interface over the scene: images (plain, sprite,
// horizontal, vertical and radial fills), texts and the focus frame, batched
// by texture into as few draw calls as the textures allow.

#include "game_area.h"
#include "gpu_textures.h"
#include "name_cache.h"
#include "ui_atlas.h"
#include "ui_layout.h"

#include <engine/window.h>

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine::gfx {

/// The state of the buttons the pointer and focus are on, for shading.
struct ButtonStates {
    const Button* pressed = nullptr;
    const Button* hovered = nullptr;
    const Button* focused = nullptr;
};

class UiRenderer {
public:
    /// Uploads `atlas` (built from the library the frames draw from) and
    /// compiles the shaders; false with `error` when GL fails.
    bool Create(UiAtlas atlas, bool gles, std::string& error);
    void Destroy();
    /// Draws `layout`, laid out for `area`'s size, into `area`.
    void Draw(const UiLayout& layout, const ContentLibrary& content, GpuTextures& textures, PixelArea area,
              const ButtonStates& buttons, RenderStats& stats);

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t rgba[4];
    };
    struct Batch {
        GLuint texture;
        GLint first;
        GLsizei count;
    };

    void DrawImage(const UiNode& node, const ContentLibrary& content, GpuTextures& textures, Color color);
    void DrawText(const UiNode& node, const Text& text);
    void DrawFrame(const UiNode& node, float pixels, Color color);
    /// A quad of local corners (x0, y0)–(x1, y1) with texture corners (u0, v0) top left – (u1, v1) bottom right.
    void Quad(const Affine2& map, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              Color color, GLuint texture);
    void Triangle(const Affine2& map, const Vec2 (&p)[3], const Vec2 (&uv)[3], Color color, GLuint texture);
    void Push(GLuint texture, const Vertex* v, int count);

    UiAtlas atlas_;
    NameCache sprites_;
    GLuint atlasTexture_ = 0, vao_ = 0, vbo_ = 0;
    GLuint programs_[2] = {};  // plain, textured
    GLint projLocations_[2] = {-1, -1};
    size_t capacity_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    int quads_ = 0;

    struct Line {
        size_t begin, end;
        float width;
    };
    static constexpr int kMaxLines = 32;
    Line lines_[kMaxLines];
};

}  // namespace engine::gfx
