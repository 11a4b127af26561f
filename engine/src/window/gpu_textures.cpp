/*
 * Keeps one GL texture per library texture, indexed by library id, beside a plain white one for
 * ids that name none. Get compares the stored version with the library's and uploads only on a
 * difference, so it needs the GL context and may change the bound texture.
 */
#include "gpu_textures.h"

namespace engine::gfx {

void GpuTextures::Create() {
    const uint8_t pixels[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Needs the GL context still current. Emptying the entries makes a later Get upload afresh.
void GpuTextures::Destroy() {
    for (Entry& e : entries_)
        if (e.texture) glDeleteTextures(1, &e.texture);
    entries_.clear();
    if (white_) glDeleteTextures(1, &white_);
    white_ = 0;
}

GLuint GpuTextures::Get(const ContentLibrary& content, int id) {
    if (id < 0 || id >= content.TextureCount()) return white_;
    // New entries start with texture 0, which marks them as not uploaded whatever their version
    // says.
    if (static_cast<size_t>(id) >= entries_.size()) entries_.resize(static_cast<size_t>(content.TextureCount()));
    Entry& e = entries_[static_cast<size_t>(id)];
    const TextureData& data = content.Texture(id);
    if (e.texture && e.version == data.version) return e.texture;
    // A changed picture keeps its GL name; only its storage is replaced.
    if (!e.texture) glGenTextures(1, &e.texture);
    e.version = data.version;
    glBindTexture(GL_TEXTURE_2D, e.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, data.width, data.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.rgba.data());
    GLint wrap = data.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (data.repeat) {
        // Ground textures are seen at grazing angles far down the road.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return e.texture;
}

}  // namespace engine::gfx
