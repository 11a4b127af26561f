#pragma once
// One RGBA picture holding everything the interface draws, so a whole
// interface goes out in a few draw calls: a white patch (plain rectangles),
// the library's small sprites, and the glyphs of two faces of DejaVu Sans
// (regular and bold) baked at two sizes with stb_truetype.

#include <engine/content.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine::gfx {

/// A glyph's quad relative to the pen on the baseline (pixels at its bake size,
/// y up) and its place in the atlas.
struct Glyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
};

struct UvRect {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

enum class Face { Regular, Bold };

class UiAtlas {
public:
    /// Texels across and down: room for both faces at both sizes (about 440
    /// rows of glyphs) with some to spare, and a strip of sprites below.
    static constexpr int kWidth = 2048, kHeight = 1024;
    static constexpr int kBakes = 2;
    /// Pixel heights the faces are baked at; text picks the nearest above its size.
    static constexpr float kBakeSize[kBakes] = {32, 64};

    /// Lays out the atlas from the library's sprites and the font files; text
    /// is left out (with `error` set) when a font cannot be read.
    void Build(const ContentLibrary& content, std::string& error);
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    /// Drops the CPU copy once it is uploaded. (Assigning `{}` would only
    /// empty the vector and keep its memory.)
    void ReleasePixels() { std::vector<uint8_t>().swap(pixels_); }

    bool HasText() const { return hasText_; }
    UvRect White() const { return white_; }
    /// Where library texture `id` sits in the atlas; false when it is not in it.
    bool FindSprite(int id, UvRect& out) const;
    /// The glyph of `codepoint` ('?' for one not baked).
    const Glyph& GlyphOf(Face face, int bake, uint32_t codepoint) const;
    /// Baseline to top of the tallest letters, and baseline to baseline, at the bake size.
    float Ascent(Face face, int bake) const { return faces_[static_cast<int>(face)].ascent[bake]; }
    float LineHeight(Face face, int bake) const { return faces_[static_cast<int>(face)].lineHeight[bake]; }

private:
    void Put(int x, int y, const uint8_t* rgba);
    /// The white patch plain rectangles sample, below the font rows.
    void PackWhitePatch();
    /// Every small picture of `content`, in rows below the font rows from beside the patch on.
    void PackSprites(const ContentLibrary& content);
    /// Both faces at both bake sizes into the font rows; says in `error` why not.
    void PackFonts(std::string& error);

    struct FaceBakes {
        std::vector<Glyph> glyphs[kBakes];
        float ascent[kBakes] = {};
        float lineHeight[kBakes] = {};
    };
    std::vector<uint8_t> pixels_;
    std::vector<UvRect> sprites_;  // by texture id; u1 == 0 when not in the atlas
    FaceBakes faces_[2];
    UvRect white_;
    bool hasText_ = false;
};

/// Decodes the next UTF-8 code point of `text` from `i` onwards (a broken
/// byte gives U+FFFD and moves on by one).
uint32_t NextCodepoint(const std::string& text, size_t& i);

}  // namespace engine::gfx
