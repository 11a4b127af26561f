#pragma once
// GL copies of the content library's textures, uploaded on first use and
// again whenever a picture is replaced.

#include <engine/content.h>

#include <epoxy/gl.h>

#include <vector>

namespace engine::gfx {

class GpuTextures {
public:
    void Create();
    void Destroy();
    /// The GL texture of library texture `id`, uploaded if new or changed; the white one for -1.
    GLuint Get(const ContentLibrary& content, int id);
    GLuint White() const { return white_; }

private:
    struct Entry {
        GLuint texture = 0;
        unsigned version = 0;
    };
    std::vector<Entry> entries_;
    GLuint white_ = 0;
};

}  // namespace engine::gfx
