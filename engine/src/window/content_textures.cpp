// Ground textures (tiling, for meshes) and interface sprites (clamped),
// painted from distance functions with 4×4 supersampling for smooth edges.

#include "content_builders.h"
#include "mesh_builder.h"

#include <array>
#include <cmath>

namespace engine::content {

namespace {

constexpr int kSprite = 64;

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255)); }

TextureData Blank(std::string name, int size, bool repeat) {
    TextureData t;
    t.name = std::move(name);
    t.width = t.height = size;
    t.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
    t.repeat = repeat;
    return t;
}

void Put(TextureData& t, int x, int y, Color c) {
    uint8_t* p = &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4];
    p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
}

// A tiling texture from a colour function of (u, v) in 0 … 1. The painters
// are templates, not std::function: they run for every sample, and painting
// every texture is part of the wait for the first frame.
template <class Paint> TextureData Ground(std::string name, int size, Paint&& paint) {
    TextureData t = Blank(std::move(name), size, true);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
            h = (h ^ (h >> 13)) * 0x5bd1e995u;
            Put(t, x, y, paint((x + 0.5f) / size, (y + 0.5f) / size, h ^ (h >> 15)));
        }
    return t;
}

float Noise(uint32_t h) { return static_cast<float>(h & 0xFFFF) / 65535.0f; }

// A white sprite whose alpha is the coverage of `inside(x, y)`, x and y in
// −1 … 1 with y up; `color` gives other colours where wanted.
template <class Inside, class Tint>
TextureData Sprite(std::string name, Inside&& inside, Tint&& color, int size = kSprite) {
    TextureData t = Blank(std::move(name), size, false);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    float fx = (x + (sx + 0.5f) / 4) / size * 2 - 1;
                    float fy = 1 - (y + (sy + 0.5f) / 4) / size * 2;
                    hits += inside(fx, fy);
                }
            float fx = (x + 0.5f) / size * 2 - 1, fy = 1 - (y + 0.5f) / size * 2;
            Color c = color(fx, fy);
            c.a *= hits / 16.0f;
            Put(t, x, y, c);
        }
    return t;
}

template <class Inside> TextureData Sprite(std::string name, Inside&& inside) {
    return Sprite(std::move(name), inside, [](float, float) { return Color::White(); });
}

bool InDisc(float x, float y, float r) { return x * x + y * y <= r * r; }
bool InBox(float x, float y, float x0, float y0, float x1, float y1) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }

// Point in a triangle (any winding).
bool InTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy) {
    auto side = [&](float x0, float y0, float x1, float y1) { return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0); };
    float d0 = side(ax, ay, bx, by), d1 = side(bx, by, cx, cy), d2 = side(cx, cy, ax, ay);
    bool neg = d0 < 0 || d1 < 0 || d2 < 0, pos = d0 > 0 || d1 > 0 || d2 > 0;
    return !(neg && pos);
}

bool Speaker(float x, float y) {
    return InBox(x, y, -0.75f, -0.25f, -0.4f, 0.25f) || InTriangle(x, y, -0.45f, -0.25f, -0.45f, 0.25f, 0, 0.65f) ||
           InTriangle(x, y, -0.45f, -0.25f, 0, 0.65f, 0, -0.65f);
}

bool Waves(float x, float y) {
    float r = std::sqrt(x * x + y * y);
    return x > 0.12f && std::fabs(std::atan2(y, x)) < 0.8f &&
           ((r > 0.3f && r < 0.42f) || (r > 0.55f && r < 0.67f));
}

bool Cross(float x, float y) {
    float a = std::fabs(x - 0.45f - y) < 0.1f, b = std::fabs(x - 0.45f + y) < 0.1f;
    return (a || b) && std::fabs(x - 0.45f) < 0.28f && std::fabs(y) < 0.28f;
}

bool Note(float x, float y) {
    return InDisc(x + 0.3f, y + 0.45f, 0.22f) || InDisc(x - 0.35f, y + 0.3f, 0.22f) ||
           InBox(x, y, -0.14f, -0.45f, -0.06f, 0.6f) || InBox(x, y, 0.49f, -0.3f, 0.57f, 0.75f) ||
           InTriangle(x, y, -0.14f, 0.45f, 0.57f, 0.6f, -0.14f, 0.65f) ||
           InTriangle(x, y, -0.14f, 0.65f, 0.57f, 0.6f, 0.57f, 0.8f);
}

// A five-pointed star, point up: ten triangles from the centre, each from a
// tip to the notch beside it.
struct Star {
    Star(float outer, float inner) {
        for (int i = 0; i < 5; ++i) {
            const float tip = kPi / 2 + i * 2 * kPi / 5;
            for (int side = 0; side < 2; ++side) {
                const float notch = tip + (side ? 1 : -1) * kPi / 5;
                Corners& c = triangles[2 * i + side];
                c = {outer * std::cos(tip), outer * std::sin(tip), inner * std::cos(notch), inner * std::sin(notch)};
            }
        }
    }
    bool operator()(float x, float y) const {
        for (const Corners& c : triangles)
            if (InTriangle(x, y, 0, 0, c.tipX, c.tipY, c.notchX, c.notchY)) return true;
        return false;
    }
    struct Corners {
        float tipX, tipY, notchX, notchY;
    };
    std::array<Corners, 10> triangles;
};

void AddSprites(std::vector<TextureData>& out) {
    out.push_back(Sprite("circle", [](float x, float y) { return InDisc(x, y, 0.98f); }));
    out.push_back(Sprite("ring", [](float x, float y) { return InDisc(x, y, 0.98f) && !InDisc(x, y, 0.72f); }));
    out.push_back(Sprite("rounded", [](float x, float y) {
        float dx = std::max(std::fabs(x) - 0.6f, 0.0f), dy = std::max(std::fabs(y) - 0.6f, 0.0f);
        return dx * dx + dy * dy <= 0.38f * 0.38f;
    }));
    {
        TextureData glow = Blank("glow", kSprite, false);
        for (int y = 0; y < kSprite; ++y)
            for (int x = 0; x < kSprite; ++x) {
                float fx = (x + 0.5f) / kSprite * 2 - 1, fy = (y + 0.5f) / kSprite * 2 - 1;
                float r = std::sqrt(fx * fx + fy * fy);
                Put(glow, x, y, {1, 1, 1, std::pow(Clamp01(1 - r), 2.0f)});
            }
        out.push_back(std::move(glow));
    }
    out.push_back(Sprite("arrow_left", [](float x, float y) { return InTriangle(x, y, -0.7f, 0, 0.5f, 0.75f, 0.5f, -0.75f); }));
    out.push_back(Sprite("arrow_right", [](float x, float y) { return InTriangle(x, y, 0.7f, 0, -0.5f, 0.75f, -0.5f, -0.75f); }));
    out.push_back(Sprite("icon_play", [](float x, float y) { return InTriangle(x, y, 0.7f, 0, -0.5f, 0.75f, -0.5f, -0.75f); }));
    out.push_back(Sprite("icon_pause", [](float x, float y) {
        return InBox(x, y, -0.55f, -0.7f, -0.15f, 0.7f) || InBox(x, y, 0.15f, -0.7f, 0.55f, 0.7f);
    }));
    out.push_back(Sprite("icon_sound_on", [](float x, float y) { return Speaker(x, y) || Waves(x, y); }));
    out.push_back(Sprite("icon_sound_off", [](float x, float y) { return Speaker(x, y) || Cross(x, y); }));
    out.push_back(Sprite("icon_music_on", [](float x, float y) { return Note(x, y); }));
    out.push_back(Sprite("icon_music_off", [](float x, float y) {
        return (Note(x, y) && std::fabs(x + y) > 0.12f) || (std::fabs(x + y) < 0.07f && std::fabs(x - y) < 1.3f);
    }));
    out.push_back(Sprite("icon_home", [](float x, float y) {
        return InTriangle(x, y, -0.8f, 0.05f, 0.8f, 0.05f, 0, 0.75f) ||
               (InBox(x, y, -0.55f, -0.7f, 0.55f, 0.05f) && !InBox(x, y, -0.15f, -0.7f, 0.15f, -0.2f));
    }));
    out.push_back(Sprite("icon_restart", [](float x, float y) {
        float r = std::sqrt(x * x + y * y), a = std::atan2(y, x);
        return (r > 0.45f && r < 0.7f && a > -2.4f) || InTriangle(x, y, 0.3f, 0.05f, 0.95f, 0.05f, 0.62f, -0.4f);
    }));
    out.push_back(Sprite("lock", [](float x, float y) {
        float r = std::sqrt(x * x + (y - 0.1f) * (y - 0.1f));
        return InBox(x, y, -0.55f, -0.75f, 0.55f, 0.1f) || (y > 0.1f && r > 0.28f && r < 0.45f);
    }));
    out.push_back(Sprite("star", Star(0.95f, 0.4f)));
    out.push_back(Sprite("heart", [](float x, float y) {
        return InDisc(x + 0.38f, y - 0.25f, 0.42f) || InDisc(x - 0.38f, y - 0.25f, 0.42f) ||
               InTriangle(x, y, -0.78f, 0.12f, 0.78f, 0.12f, 0, -0.85f);
    }));
    out.push_back(Sprite(
        "coin", [](float x, float y) { return InDisc(x, y, 0.95f); },
        [](float x, float y) {
            float r = std::sqrt(x * x + y * y);
            bool rim = r > 0.75f, mark = std::fabs(x) < 0.12f && std::fabs(y) < 0.45f;
            return rim || mark ? Rgb(0.95f, 0.65f, 0.1f) : Rgb(1, 0.82f, 0.25f);
        }));
}

// The shop's weapon pictures, "weapon_icon_1" … "weapon_icon_7", in the order
// the weapon page offers them; each lies on the diagonal, grip bottom left.
// The page shows them large, so they are drawn at twice the small sprites' size.
void AddWeaponIcons(std::vector<TextureData>& out) {
    constexpr int kIcon = 2 * kSprite;
    // u runs along the weapon from grip to tip, v across it.
    auto along = [](float x, float y) { return (x + y) * 0.7071f; };
    auto across = [](float x, float y) { return (y - x) * 0.7071f; };
    const Color grip = Rgb(0.25f, 0.16f, 0.1f), wood = Rgb(0.7f, 0.48f, 0.25f), steel = Rgb(0.78f, 0.8f, 0.84f);
    // One call per icon, so that every sample goes straight to its shape and
    // paint rather than through a std::function.
    int number = 0;
    auto icon = [&](auto&& shape, auto&& paint) {
        out.push_back(Sprite(
            "weapon_icon_" + std::to_string(++number),
            [&](float x, float y) { return shape(along(x, y), across(x, y)); },
            [&](float x, float y) { return paint(along(x, y), across(x, y)); }, kIcon));
    };
    icon(
        [](float u, float v) {  // baton with a side handle
            return (std::fabs(v) < 0.07f && std::fabs(u) < 0.88f) || (InBox(u, v, -0.5f, 0, -0.4f, 0.3f));
        },
        // Rubber with a sheen along its top edge, light enough to stand out on the dark page.
        [=](float u, float v) {
            return u < -0.3f ? grip : v > 0.02f ? Rgb(0.62f, 0.64f, 0.7f) : Rgb(0.42f, 0.44f, 0.5f);
        });
    icon(
        [](float u, float v) {  // chain on a grip
            if (u < -0.45f) return std::fabs(v) < 0.08f && u > -0.9f;
            for (int i = 0; i < 7; ++i) {
                const float c = -0.35f + i * 0.2f, r = std::sqrt((u - c) * (u - c) + v * v);
                if (r < 0.13f && r > 0.06f) return true;
            }
            return false;
        },
        [=](float u, float) { return u < -0.45f ? grip : steel; });
    icon(
        [](float u, float v) {  // crowbar with its hook at the tip
            const float r = std::sqrt((u - 0.55f) * (u - 0.55f) + (v - 0.2f) * (v - 0.2f));
            return (std::fabs(v) < 0.055f && u > -0.85f && u < 0.55f) || (u > 0.55f && r > 0.14f && r < 0.26f);
        },
        [=](float, float) { return Rgb(0.75f, 0.15f, 0.12f); });
    icon(
        [](float u, float v) {  // hockey stick with its blade
            return (std::fabs(v) < 0.055f && u > -0.9f && u < 0.6f) || InBox(u, v, 0.4f, -0.06f, 0.65f, 0.45f);
        },
        [=](float u, float) { return u < -0.6f ? grip : wood; });
    icon(
        [](float u, float v) {  // machete: grip, guard, a blade that widens to the tip
            return InBox(u, v, -0.88f, -0.07f, -0.42f, 0.07f) || InBox(u, v, -0.42f, -0.15f, -0.36f, 0.15f) ||
                   (u > -0.36f && u < 0.7f && v > -0.08f && v < 0.1f + 0.1f * (u + 0.36f)) ||
                   InTriangle(u, v, 0.7f, -0.08f, 0.7f, 0.2f, 0.9f, -0.08f);
        },
        [=](float u, float) { return u < -0.36f ? grip : steel; });
    icon(
        [](float u, float v) {  // sledgehammer
            return (std::fabs(v) < 0.055f && u > -0.9f && u < 0.5f) || InBox(u, v, 0.42f, -0.32f, 0.78f, 0.32f);
        },
        [=](float u, float) { return u < 0.42f ? wood : Rgb(0.35f, 0.36f, 0.4f); });
    icon(
        [](float u, float v) {  // katana: long grip, round guard, a curved blade
            const float bend = 0.08f * (u + 0.4f) * (u + 0.4f);
            return InBox(u, v, -0.9f, -0.055f, -0.46f, 0.055f) || InDisc(u + 0.42f, v, 0.13f) ||
                   (u > -0.4f && u < 0.78f && std::fabs(v - bend) < 0.05f) ||
                   InTriangle(u, v, 0.78f, 0.15f, 0.78f, 0.05f, 0.92f, 0.2f);
        },
        [=](float u, float) { return u < -0.46f  ? grip
                                     : u < -0.3f ? Rgb(0.8f, 0.65f, 0.2f)
                                                 : steel; });
}

void AddGround(std::vector<TextureData>& out) {
    out.push_back(Ground("asphalt", 128, [](float, float, uint32_t h) {
        float n = 0.22f + 0.08f * Noise(h);
        return Color{n, n, n * 1.05f, 1};
    }));
    out.push_back(Ground("grass", 128, [](float, float v, uint32_t h) {
        float n = Noise(h);
        return Color{0.22f + 0.1f * n, 0.45f + 0.15f * n + 0.03f * std::sin(v * 2 * kPi * 4), 0.15f, 1};
    }));
    out.push_back(Ground("sand", 128, [](float, float, uint32_t h) {
        float n = Noise(h) * 0.1f;
        return Color{0.78f + n, 0.68f + n, 0.48f + n, 1};
    }));
    out.push_back(Ground("concrete", 128, [](float u, float v, uint32_t h) {
        float n = 0.6f + 0.08f * Noise(h);
        bool joint = std::fmod(u * 2, 1.0f) < 0.02f || std::fmod(v * 2, 1.0f) < 0.02f;
        return joint ? Color{0.4f, 0.4f, 0.4f, 1} : Color{n, n, n, 1};
    }));
    out.push_back(Ground("brick", 128, [](float u, float v, uint32_t h) {
        int row = static_cast<int>(v * 8);
        float shift = row % 2 ? 0.125f : 0;
        bool mortar = std::fmod(v * 8, 1.0f) < 0.12f || std::fmod(u * 4 + shift * 4, 1.0f) < 0.06f;
        float n = 0.08f * Noise(h);
        return mortar ? Color{0.75f, 0.73f, 0.7f, 1} : Color{0.6f + n, 0.25f + n, 0.18f, 1};
    }));
    out.push_back(Ground("checker", 64, [](float u, float v, uint32_t) {
        bool dark = (static_cast<int>(u * 2) + static_cast<int>(v * 2)) % 2;
        return dark ? Color{0.08f, 0.08f, 0.08f, 1} : Color{0.95f, 0.95f, 0.95f, 1};
    }));
}

// Rider skins: the jackets and liveries the levels' riders wear over the
// light parts of their mesh. A tile is one world unit, so a pattern repeats
// two or three times over a rider.
void AddRiderSkins(std::vector<TextureData>& out) {
    out.push_back(Ground("rider_skin_grey", 128, [](float, float v, uint32_t h) {
        // Grey leather, stitched in panels.
        const float n = 0.62f + 0.06f * Noise(h);
        const bool seam = std::fmod(v * 3, 1.0f) < 0.05f;
        return seam ? Color{0.3f, 0.3f, 0.32f, 1} : Color{n, n, n * 1.03f, 1};
    }));
    out.push_back(Ground("rider_skin_hazard", 128, [](float u, float v, uint32_t h) {
        // Yellow and black stripes on the slant, five to a unit.
        const float n = 0.05f * Noise(h);
        return std::fmod((u + v) * 5, 1.0f) < 0.5f ? Color{1 - n, 0.78f - n, 0.08f, 1} : Color{0.1f + n, 0.1f + n, 0.1f, 1};
    }));
    out.push_back(Ground("rider_skin_camo", 128, [](float u, float v, uint32_t) {
        // Blue camouflage: whole waves across the tile, so it tiles without a seam.
        auto wave = [](float a) { return std::sin(2 * kPi * a); };
        const float f = 0.5f * wave(2 * u + 0.3f) + 0.5f * wave(3 * v + 0.7f) + 0.6f * wave(2 * u + 3 * v) +
                        0.4f * wave(4 * u - 2 * v + 0.2f) + 0.3f * wave(5 * v - 3 * u);
        if (f < -0.45f) return Color{0.04f, 0.16f, 0.45f, 1};
        if (f < 0.45f) return Color{0.12f, 0.6f, 0.95f, 1};
        return Color{0.88f, 0.96f, 1, 1};
    }));
}

}  // namespace

void BuildTextures(std::vector<TextureData>& out) {
    AddGround(out);
    AddRiderSkins(out);
    AddSprites(out);
    AddWeaponIcons(out);
}

}  // namespace engine::content
