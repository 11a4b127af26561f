/*
 * Turns laid-out nodes into one list of coloured vertices in pixels, then replays it to GL in
 * drawing order. Draw walks the nodes; DrawImage, DrawText and DrawFrame break them into quads and
 * triangles, and Push appends these and extends or opens a batch, so no draw call goes out until
 * the list is complete. Create has to succeed before Draw, and both, like Destroy, need the GL
 * context current. The vertex list, batches, quad count and text lines are members reused from
 * call to call.
 */
#include "ui_renderer.h"

#include "gl_util.h"
#include "mat4.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace engine::gfx {

namespace {

const char* kVertexShader = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// Plain rectangles skip the texture fetch (a software rasteriser spends as
// long on it as on the rest): compiled with and without TEXTURED.
const char* kFragmentShader = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    fragColor = texture(uTex, vUV) * vColor;
#else
    fragColor = vColor;
#endif
}
)";

// The batch "texture" of plain rectangles, drawn without one.
constexpr GLuint kSolid = 0;

// Clamping comes first, as a value above 1 would wrap round in the cast; 0.5 gives 127.5 and
// rounds to 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255)); }

// Button shading as players expect it: darker while held, faded when it cannot be pressed.
Color ButtonTint(const Button* button, const ButtonStates& states, Color c) {
    if (!button) return c;
    // A button that does not react is darker, not see-through: what lies
    // behind it would show through and read as part of it.
    float k = 1;
    // The first match wins: a disabled button stays at 0.55 even under the pointer, and a held one
    // at 0.78 though it is hovered too.
    if (!button->interactable) k = 0.55f;
    else if (button == states.pressed) k = 0.78f;
    else if (button == states.hovered || button == states.focused) k = 0.92f;
    return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

bool UiRenderer::Create(UiAtlas atlas, bool gles, std::string& error) {
    // Index 0 is the plain program and 1 the textured one; Draw picks by the same index.
    for (int textured = 0; textured < 2; ++textured) {
        GLuint& program = programs_[textured];
        program = CreateProgram(gles, kVertexShader, kFragmentShader, error, textured ? "#define TEXTURED\n" : "");
        if (!program) return false;
        projLocations_[textured] = glGetUniformLocation(program, "uProj");
        glUseProgram(program);
        // The sampler setting stays with the program, so once is enough. The plain variant has no
        // active uTex, and GL ignores the location of -1.
        glUniform1i(glGetUniformLocation(program, "uTex"), 0);
    }

    atlas_ = std::move(atlas);
    glGenTextures(1, &atlasTexture_);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, UiAtlas::kWidth, UiAtlas::kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlas_.Pixels().data());
    // The texture has no mipmaps, and GL's default minifying filter would need them to sample it
    // at all.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL has its own copy by now; the glyph and sprite positions in atlas_ stay, as drawing looks
    // them up.
    atlas_.ReleasePixels();

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array remembers these pointers and the buffer they read, so Draw only has to bind
    // vao_.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    // GL_TRUE scales the bytes from 0..255 to 0..1 for aColor.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, rgba)));
    glBindVertexArray(0);
    vertices_.reserve(6 * 2048);
    batches_.reserve(64);
    return true;
}

void UiRenderer::Destroy() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
    for (GLuint& program : programs_)
        if (program) glDeleteProgram(program), program = 0;
    // Zeroed handles make a second call delete nothing.
    vbo_ = vao_ = atlasTexture_ = 0;
}

void UiRenderer::Push(GLuint texture, const Vertex* v, int count) {
    // Only the last batch may grow, because overlapping nodes must keep their order: atlas, plain,
    // atlas makes three batches, not two.
    if (batches_.empty() || batches_.back().texture != texture)
        batches_.push_back({texture, static_cast<GLint>(vertices_.size()), 0});
    vertices_.insert(vertices_.end(), v, v + count);
    batches_.back().count += count;
}

void UiRenderer::Quad(const Affine2& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                      Color color, GLuint texture) {
    uint8_t c[4] = {Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)};
    Vec2 p00 = m.Apply({x0, y0}), p10 = m.Apply({x1, y0}), p11 = m.Apply({x1, y1}), p01 = m.Apply({x0, y1});
    // y runs up but v runs down the picture, so y0 is paired with v1. The two triangles share the
    // diagonal p00–p11.
    const Vertex v[6] = {{p00.x, p00.y, u0, v1, {c[0], c[1], c[2], c[3]}}, {p10.x, p10.y, u1, v1, {c[0], c[1], c[2], c[3]}},
                         {p11.x, p11.y, u1, v0, {c[0], c[1], c[2], c[3]}}, {p00.x, p00.y, u0, v1, {c[0], c[1], c[2], c[3]}},
                         {p11.x, p11.y, u1, v0, {c[0], c[1], c[2], c[3]}}, {p01.x, p01.y, u0, v0, {c[0], c[1], c[2], c[3]}}};
    Push(texture, v, 6);
    ++quads_;
}

void UiRenderer::Triangle(const Affine2& m, const Vec2 (&p)[3], const Vec2 (&uv)[3], Color color, GLuint texture) {
    uint8_t c[4] = {Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)};
    Vertex v[3];
    for (int i = 0; i < 3; ++i) {
        Vec2 s = m.Apply(p[i]);
        v[i] = {s.x, s.y, uv[i].x, uv[i].y, {c[0], c[1], c[2], c[3]}};
    }
    Push(texture, v, 3);
}

void UiRenderer::DrawImage(const UiNode& n, const ContentLibrary& content, GpuTextures& textures, Color color) {
    const Image& image = *n.image;
    if (color.a <= 0) return;
    // A negative id means no sprite was found, and the image is drawn as a plain rectangle in its
    // colour.
    int id = sprites_.Resolve(&image, image.sprite, "sprite", [&](const std::string& s) { return content.FindTexture(s); });
    GLuint texture = id >= 0 ? atlasTexture_ : kSolid;
    UvRect uv = atlas_.White();
    if (id >= 0 && !atlas_.FindSprite(id, uv)) {
        // Too big for the atlas (a downloaded picture): its own texture.
        texture = textures.Get(content, id);
        uv = {0, 0, 1, 1};
    }
    float x0 = n.x0, y0 = n.y0, x1 = n.x1, y1 = n.y1;
    float fill = Clamp01(image.fillAmount);
    switch (image.fillMethod) {
        case FillMethod::None:
            Quad(n.toScreen, x0, y0, x1, y1, uv.u0, uv.v0, uv.u1, uv.v1, color, texture);
            return;
        case FillMethod::Horizontal:
            if (fill <= 0) return;
            // The rectangle and its u range are cut by the same fraction, so the picture is
            // uncovered, not squeezed: 200 units at 0.25 show the left 50 with the left quarter of
            // the picture.
            Quad(n.toScreen, x0, y0, x0 + (x1 - x0) * fill, y1, uv.u0, uv.v0, uv.u0 + (uv.u1 - uv.u0) * fill, uv.v1,
                 color, texture);
            return;
        case FillMethod::Vertical:
            if (fill <= 0) return;
            // Fills from the bottom, where v is v1: with v from 0 to 1, a fill of 0.25 samples
            // 0.75 to 1.
            Quad(n.toScreen, x0, y0, x1, y0 + (y1 - y0) * fill, uv.u0, uv.v1 - (uv.v1 - uv.v0) * fill, uv.u1, uv.v1,
                 color, texture);
            return;
        case FillMethod::Radial360: break;
    }
    if (fill <= 0) return;
    if (fill >= 1) {
        Quad(n.toScreen, x0, y0, x1, y1, uv.u0, uv.v0, uv.u1, uv.v1, color, texture);
        return;
    }
    // A fan from the centre, clockwise from the top; the rectangle's corners
    // are fan points too, so every triangle's outer edge is straight.
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, hw = (x1 - x0) * 0.5f, hh = (y1 - y0) * 0.5f;
    // uvOf divides by the width and height, so an empty or inverted rectangle has to stop here.
    if (hw <= 0 || hh <= 0) return;
    // Follows the ray at `theta`, clockwise from up, to the nearer of the side and the top or
    // bottom edge. The 1e30 stands for an edge the ray runs parallel to. With hw 100 and hh 50, a
    // quarter turn gives t = 100, the middle of the right side.
    auto edge = [&](float theta) {
        float s = std::sin(theta), c = std::cos(theta);
        float t = std::min(std::fabs(s) > 1e-6f ? hw / std::fabs(s) : 1e30f, std::fabs(c) > 1e-6f ? hh / std::fabs(c) : 1e30f);
        return Vec2{cx + s * t, cy + c * t};
    };
    auto uvOf = [&](Vec2 p) {
        return Vec2{uv.u0 + (p.x - x0) / (x1 - x0) * (uv.u1 - uv.u0), uv.v1 - (p.y - y0) / (y1 - y0) * (uv.v1 - uv.v0)};
    };
    const float corner = std::atan2(hw, hh);
    // The four corners in clockwise order, then the full turn. On a square, half a fill ends at
    // 180° and makes three triangles: 0–45, 45–135 and 135–180.
    const float stops[5] = {corner, kPi - corner, kPi + corner, 2 * kPi - corner, 2 * kPi};
    const float end = fill * 2 * kPi;
    Vec2 centre{cx, cy};
    float from = 0;
    for (float stop : stops) {
        float to = std::min(stop, end);
        if (to > from) {
            Vec2 a = edge(from), b = edge(to);
            const Vec2 p[3] = {centre, a, b};
            const Vec2 t[3] = {uvOf(centre), uvOf(a), uvOf(b)};
            Triangle(n.toScreen, p, t, color, texture);
            // Triangle leaves the count alone, so each slice of the fan counts as one quad here.
            ++quads_;
        }
        from = to;
        if (to >= end) break;
    }
}

void UiRenderer::DrawText(const UiNode& n, const Text& text) {
    if (!atlas_.HasText() || text.text.empty() || text.color.a <= 0 || text.fontSize <= 0) return;
    const float size = static_cast<float>(text.fontSize);
    const float pixels = size * n.toScreen.Scale();
    const Face face = text.fontSize >= 28 ? Face::Bold : Face::Regular;
    // A bake may be enlarged by up to a quarter before the next one is taken: text of 36 pixels
    // uses the 32 bake, text of 45 the 64 one.
    int bake = 0;
    while (bake + 1 < UiAtlas::kBakes && pixels > UiAtlas::kBakeSize[bake] * 1.25f) ++bake;
    const float k = size / UiAtlas::kBakeSize[bake];  // local units per baked pixel
    const float maxWidth = n.x1 - n.x0;
    const std::string& s = text.text;

    // Lines: at newlines, and at the last space before the rectangle's width.
    int lineCount = 0;
    auto addLine = [&](size_t begin, size_t end, float width) {
        // Lines past kMaxLines are dropped, which keeps the write inside lines_.
        if (lineCount < kMaxLines) lines_[lineCount++] = {begin, end, width};
    };
    const float spaceAdvance = atlas_.GlyphOf(face, bake, ' ').advance * k;
    size_t i = 0, lineBegin = 0, lastSpace = std::string::npos;
    float lineWidth = 0, widthAtSpace = 0;
    while (i < s.size()) {
        size_t at = i;
        uint32_t cp = NextCodepoint(s, i);
        if (cp == '\n') {
            addLine(lineBegin, at, lineWidth);
            lineBegin = i, lineWidth = 0, lastSpace = std::string::npos;
            continue;
        }
        float advance = atlas_.GlyphOf(face, bake, cp).advance * k;
        // A space only marks a place to break and never wraps itself. A word wider than the
        // rectangle, with no space before it on its line, runs over the edge.
        if (cp == ' ') lastSpace = at, widthAtSpace = lineWidth;
        else if (lineWidth + advance > maxWidth && lastSpace != std::string::npos) {
            addLine(lineBegin, lastSpace, widthAtSpace);
            lineBegin = lastSpace + 1;
            // What followed the space moves to the new line: 90 so far, 60 before the space and 5
            // for it leave 25.
            lineWidth -= widthAtSpace + spaceAdvance;
            lastSpace = std::string::npos;
        }
        lineWidth += advance;
    }
    addLine(lineBegin, s.size(), lineWidth);

    // The block of lines is centred in the rectangle; DejaVu's capitals
    // stand 0.63 of the pixel height above the baseline.
    const float lineHeight = atlas_.LineHeight(face, bake) * k;
    const float capHeight = UiAtlas::kBakeSize[bake] * 0.63f * k;
    const float blockHeight = (lineCount - 1) * lineHeight + capHeight;
    // For one line the block is just the capitals' height, so the baseline lies half of it below
    // the centre: 7.56 units at font size 24.
    float baseline = (n.y0 + n.y1) * 0.5f + blockHeight * 0.5f - capHeight;
    for (int l = 0; l < lineCount; ++l, baseline -= lineHeight) {
        const Line& line = lines_[l];
        float pen = text.align == TextAlign::Left     ? n.x0
                    : text.align == TextAlign::Right  ? n.x1 - line.width
                                                      : (n.x0 + n.x1 - line.width) * 0.5f;
        for (size_t j = line.begin; j < line.end;) {
            uint32_t cp = NextCodepoint(s, j);
            const Glyph& g = atlas_.GlyphOf(face, bake, cp);
            // Glyphs without width, such as a space, only move the pen. A glyph's v0 belongs to
            // its lower edge y0, so v0 and v1 are swapped for Quad, which puts its first v at the
            // top.
            if (g.x1 > g.x0)
                Quad(n.toScreen, pen + g.x0 * k, baseline + g.y0 * k, pen + g.x1 * k, baseline + g.y1 * k, g.u0, g.v1, g.u1,
                     g.v0, text.color, atlasTexture_);
            pen += g.advance * k;
        }
    }
}

void UiRenderer::DrawFrame(const UiNode& n, float pixels, Color color) {
    const UvRect w = atlas_.White();
    // Turns pixels into local units, so the frame looks equally thick at any scale: 3 pixels at
    // scale 1.5 are 2 units. The floor avoids dividing by zero.
    const float t = pixels / std::max(n.toScreen.Scale(), 1e-3f);
    const float x0 = n.x0 - t, y0 = n.y0 - t, x1 = n.x1 + t, y1 = n.y1 + t;
    Quad(n.toScreen, x0, y0, x1, y0 + t, w.u0, w.v0, w.u1, w.v1, color, kSolid);
    Quad(n.toScreen, x0, y1 - t, x1, y1, w.u0, w.v0, w.u1, w.v1, color, kSolid);
    // The side bars stop short of the top and bottom ones, so no corner is covered twice.
    Quad(n.toScreen, x0, y0 + t, x0 + t, y1 - t, w.u0, w.v0, w.u1, w.v1, color, kSolid);
    Quad(n.toScreen, x1 - t, y0 + t, x1, y1 - t, w.u0, w.v0, w.u1, w.v1, color, kSolid);
}

void UiRenderer::Draw(const UiLayout& layout, const ContentLibrary& content, GpuTextures& textures, PixelArea area,
                      const ButtonStates& buttons, RenderStats& stats) {
    vertices_.clear();
    batches_.clear();
    quads_ = 0;
    int focusNode = -1;
    for (const UiNode& n : layout.Nodes()) {
        const Button* button = n.button ? n.button : nullptr;
        // The image goes before the text of the same node, so a label lies over its background.
        if (n.image) DrawImage(n, content, textures, ButtonTint(button, buttons, n.image->color));
        if (n.text) DrawText(n, *n.text);
        if (button && button == buttons.focused) focusNode = static_cast<int>(&n - layout.Nodes().data());
    }
    // The frame is added after all nodes, so none can cover it.
    if (focusNode >= 0) DrawFrame(layout.Nodes()[static_cast<size_t>(focusNode)], 3, Color{1, 0.85f, 0.2f, 1});
    sprites_.Trim(layout.Nodes().size());
    // Set before the early return, so an empty interface reports zero quads.
    stats.interfaceQuads = quads_;
    if (vertices_.empty()) return;

    glDisable(GL_DEPTH_TEST);
    // A mirrored node (negative scale) turns its triangles' winding round, and culling could drop
    // it.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses a source factor of one so an opaque target stays opaque: 0.5 over 1 gives 0.5 +
    // 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(area.x, area.y, area.width, area.height);
    // Vertices are in pixels from the area's own corner; the viewport moves them to its place in
    // the window.
    Mat4 proj = PixelOrtho(static_cast<float>(area.width), static_cast<float>(area.height));
    for (int textured = 0; textured < 2; ++textured) {
        glUseProgram(programs_[textured]);
        glUniformMatrix4fv(projLocations_[textured], 1, GL_FALSE, proj.m);
    }
    glBindVertexArray(vao_);
    ReserveBuffer(GL_ARRAY_BUFFER, vbo_, vertices_.size() * sizeof(Vertex), capacity_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data());
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : batches_) {
        glUseProgram(programs_[b.texture == kSolid ? 0 : 1]);
        // A plain batch samples nothing, so whatever texture is bound may stay.
        if (b.texture != kSolid) glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace engine::gfx
