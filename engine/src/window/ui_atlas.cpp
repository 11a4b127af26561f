/*
 * Builds one RGBA image holding glyphs, small sprites and a white patch, so that interface quads
 * can share a texture. Glyphs fill the rows above kFontRows, and the patch and sprites the rows
 * from there down, so the packing steps never overwrite each other. Lookups then turn a sprite id
 * or a codepoint into texture coordinates, with UTF-8 text decoded one codepoint at a time. Glyph
 * slots follow one fixed order, which the baking and the lookup must share.
 */
#include "ui_atlas.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <array>
#include <fstream>
#include <iterator>

namespace engine::gfx {

namespace {

// Glyphs baked beyond ASCII and Latin-1: dashes, quotes, bullet, ellipsis,
// euro, arrows, star, heart, tick and cross.
constexpr std::array<int, 17> kExtraCodepoints = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D,
                                                  0x2022, 0x2026, 0x20AC, 0x2190, 0x2191, 0x2192,
                                                  0x2193, 0x2605, 0x2665, 0x2713, 0x2715};
constexpr int kAscii = 95, kLatin = 96;
constexpr int kGlyphCount = kAscii + kLatin + static_cast<int>(kExtraCodepoints.size());
// Fonts take the top of the atlas (they fill some 440 rows), sprites the
// strip below: a row of the small ones and the weapon pictures, and a second.
constexpr int kFontRows = 640;
// Up to the weapon pictures' size; bigger pictures get textures of their own.
constexpr int kSpriteMax = 128;

// Slots run ASCII, Latin-1, extras, the order of the ranges in PackFonts: 'A' (65) gives 33, 0xE9
// gives 95 + 73 = 168 and 0x2013 gives 191. Anything else, control codes included, falls back to
// the question mark.
int GlyphIndex(uint32_t cp) {
    if (cp >= 32 && cp <= 126) return static_cast<int>(cp - 32);
    if (cp >= 160 && cp <= 255) return kAscii + static_cast<int>(cp - 160);
    for (size_t k = 0; k < kExtraCodepoints.size(); ++k)
        if (cp == static_cast<uint32_t>(kExtraCodepoints[k])) return kAscii + kLatin + static_cast<int>(k);
    return '?' - 32;
}

// One texel of the atlas in texture coordinates, across and down.
constexpr float kTexelU = 1.0f / UiAtlas::kWidth, kTexelV = 1.0f / UiAtlas::kHeight;

bool ReadFile(const char* path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file counts as a failure, so the font parser always has data.
    return !out.empty();
}

}  // namespace

// Decodes the UTF-8 sequence at `i` and moves `i` past it; `i` must be below the text's size. A
// malformed sequence yields 0xFFFD and skips just one byte, so a loop over the text always
// advances and picks up again at the next valid lead byte.
uint32_t NextCodepoint(const std::string& text, size_t& i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte's top bits give the number of bytes to follow: 110 one, 1110 two, 11110 three.
    // A stray continuation byte gives -1.
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload, 0x0F for a three-byte sequence. E2 82 AC starts as
    // 2, becomes 0x82, then 0x20AC, the euro.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// The buffer must be cleared before the packing steps write to it. Fonts alone can set `error`,
// and the patch and sprites are in place by then.
void UiAtlas::Build(const ContentLibrary& content, std::string& error) {
    pixels_.assign(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    PackWhitePatch();
    PackSprites(content);
    PackFonts(error);
}

void UiAtlas::Put(int x, int y, const uint8_t* rgba) {
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * kWidth + x) * 4];
    p[0] = rgba[0], p[1] = rgba[1], p[2] = rgba[2], p[3] = rgba[3];
}

void UiAtlas::PackWhitePatch() {
    // White patch; its middle is sampled, so filtering never reaches an edge.
    const uint8_t white[4] = {255, 255, 255, 255};
    for (int y = kFontRows; y < kFontRows + 8; ++y)
        for (int x = 0; x < 8; ++x) Put(x, y, white);
    // Both corners are the same point, so a quad of any size samples plain white.
    white_ = {4 * kTexelU, (kFontRows + 4) * kTexelV, 4 * kTexelU, (kFontRows + 4) * kTexelV};
}

void UiAtlas::PackSprites(const ContentLibrary& content) {
    // Sprites in rows below the fonts, two texels apart so they do not bleed.
    sprites_.assign(static_cast<size_t>(content.TextureCount()), UvRect{});
    // Starts beside the white patch: 8 texels plus the gap of 2. The row height of 8 keeps the
    // next row clear of the patch even if the first sprites are lower.
    int x = 10, y = kFontRows, rowHeight = 8;
    for (int id = 0; id < content.TextureCount(); ++id) {
        const TextureData& t = content.Texture(id);
        // Skipped textures keep their empty rectangle, which FindSprite reports as not found. A
        // repeating texture cannot wrap inside an atlas.
        if (t.repeat || t.width > kSpriteMax || t.height > kSpriteMax) continue;
        if (x + t.width + 2 > kWidth) x = 0, y += rowHeight + 2, rowHeight = 0;
        // The first sprite that does not fit below ends the packing, and later ones stay out too,
        // even smaller ones.
        if (y + t.height > kHeight) break;
        for (int ty = 0; ty < t.height; ++ty)
            for (int tx = 0; tx < t.width; ++tx) Put(x + tx, y + ty, &t.rgba[(static_cast<size_t>(ty) * t.width + tx) * 4]);
        sprites_[static_cast<size_t>(id)] = {x * kTexelU, y * kTexelV, (x + t.width) * kTexelU, (y + t.height) * kTexelV};
        x += t.width + 2;
        rowHeight = std::max(rowHeight, t.height);
    }
}

void UiAtlas::PackFonts(std::string& error) {
    // Both faces at both sizes, packed together into the font rows.
    const char* paths[2] = {MOTOBRAWL_FONT_REGULAR, MOTOBRAWL_FONT_BOLD};
    std::vector<unsigned char> files[2];
    for (int f = 0; f < 2; ++f)
        if (!ReadFile(paths[f], files[f])) {
            error = std::string("cannot read font ") + paths[f] + "; texts are not drawn";
            return;
        }
    std::vector<unsigned char> alpha(static_cast<size_t>(kWidth) * kFontRows, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, alpha.data(), kWidth, kFontRows, kWidth, 2, nullptr)) {
        error = "cannot start the glyph atlas; texts are not drawn";
        return;
    }
    // Reused for each face and size; the results are copied into `glyphs` before the next bake
    // overwrites them.
    std::vector<stbtt_packedchar> packed(kGlyphCount);
    std::vector<int> extras(kExtraCodepoints.begin(), kExtraCodepoints.end());
    for (int f = 0; f < 2; ++f) {
        stbtt_fontinfo info;
        stbtt_InitFont(&info, files[f].data(), stbtt_GetFontOffsetForIndex(files[f].data(), 0));
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        for (int b = 0; b < kBakes; ++b) {
            // Small text gets horizontal oversampling: it is drawn near its bake size.
            stbtt_PackSetOversampling(&pack, b == 0 ? 2 : 1, 1);
            // The three ranges write to consecutive parts of `packed`, in the slot order
            // GlyphIndex expects.
            stbtt_pack_range ranges[3] = {};
            ranges[0] = {kBakeSize[b], 32, nullptr, kAscii, packed.data(), 0, 0};
            ranges[1] = {kBakeSize[b], 160, nullptr, kLatin, packed.data() + kAscii, 0, 0};
            ranges[2] = {kBakeSize[b], 0, extras.data(), static_cast<int>(extras.size()), packed.data() + kAscii + kLatin, 0, 0};
            // Fails when any glyph finds no room. Returning here leaves the font rows of the atlas
            // transparent and hasText_ unset.
            if (!stbtt_PackFontRanges(&pack, files[f].data(), 0, ranges, 3)) {
                stbtt_PackEnd(&pack);
                error = "the glyph atlas is full; texts are not drawn";
                return;
            }
            // Turns font units into pixels. Descent is normally negative, so subtracting it adds
            // height: 800, -200 and a gap of 100 at size 20 scale by 0.02, to an ascent of 16 and
            // a line of 22.
            float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize[b]);
            faces_[f].ascent[b] = ascent * scale;
            faces_[f].lineHeight[b] = (ascent - descent + gap) * scale;
            std::vector<Glyph>& glyphs = faces_[f].glyphs[b];
            glyphs.resize(kGlyphCount);
            for (int g = 0; g < kGlyphCount; ++g) {
                float penX = 0, penY = 0;
                stbtt_aligned_quad q;
                // The pen starts at 0 for each glyph, so penX comes back as its advance.
                stbtt_GetPackedQuad(packed.data(), kWidth, kFontRows, g, &penX, &penY, &q, 0);
                // stb measures y downwards from the baseline; the interface measures it upwards.
                const float vScale = static_cast<float>(kFontRows) / kHeight;
                // Flipping y swaps top and bottom, so t1 goes with the lower edge: y0 = -12 and y1
                // = 3 become 3 below and 12 above the baseline. vScale is needed because stb's t
                // spans just the font rows.
                glyphs[g] = {q.x0, -q.y1, q.x1, -q.y0, q.s0, q.t1 * vScale, q.s1, q.t0 * vScale, penX};
            }
        }
    }
    stbtt_PackEnd(&pack);
    // Both buffers are kWidth wide and start at row 0, so one index serves both. White texels with
    // coverage in alpha let a tint colour the text.
    for (size_t i = 0; i < alpha.size(); ++i) {
        uint8_t* p = &pixels_[i * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = alpha[i];
    }
    hasText_ = true;
}

// False for an id outside the range packed or a sprite left out; a packed one has its right edge
// above 0.
bool UiAtlas::FindSprite(int id, UvRect& out) const {
    if (id < 0 || static_cast<size_t>(id) >= sprites_.size() || sprites_[static_cast<size_t>(id)].u1 == 0) return false;
    out = sprites_[static_cast<size_t>(id)];
    return true;
}

// Needs glyphs baked by PackFonts, as the list is empty before that, and a `bake` below kBakes.
const Glyph& UiAtlas::GlyphOf(Face face, int bake, uint32_t codepoint) const {
    return faces_[static_cast<int>(face)].glyphs[bake][static_cast<size_t>(GlyphIndex(codepoint))];
}

}  // namespace engine::gfx
