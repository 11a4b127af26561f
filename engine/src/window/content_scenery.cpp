// The plain shapes, the three road sets and the menu's city block.
//
// A road piece is 100 long (z −50 … 50) with its 16-wide carriageway's top
// at y 0, so pieces laid end to end every 100 meet without seams; the
// scenery beside it repeats with the piece but differs between the sets:
// "road_a" a city highway between office blocks, "road_b" a country road
// through fields and trees, "road_c" a bridge over the sea.

#include "content_builders.h"
#include "mesh_builder.h"

#include <algorithm>
#include <cmath>

namespace engine::content {

namespace {

constexpr float kHalfLength = 50;
constexpr float kHalfWidth = 8;
constexpr Color kWhiteLine = Rgb(0.92f, 0.92f, 0.9f);
constexpr Color kYellowLine = Rgb(0.95f, 0.78f, 0.15f);

MeshData Box() {
    MeshBuilder b("box");
    b.Box({}, {1, 1, 1}, Color::White());
    return b.Finish();
}

MeshData Lamp() {
    MeshBuilder b("lamp");
    b.Box({}, {1, 1, 1}, Color::White());
    return b.Finish();
}

MeshData UnitWheel() {
    MeshBuilder b("wheel");
    b.Cylinder({-0.5f, 0, 0}, {0.5f, 0, 0}, 0.5f, 16, Rgb(0.45f, 0.45f, 0.45f));
    b.Cylinder({-0.52f, 0, 0}, {0.52f, 0, 0}, 0.3f, 12, Rgb(0.8f, 0.8f, 0.8f));
    // Spokes, so a turning wheel is seen to turn.
    for (int i = 0; i < 3; ++i) {
        Quat q = Quat::AngleAxis(i * 60.0f, Vec3::Right());
        b.Box({}, {1.1f, 0.06f, 0.5f}, q, Color::White());
    }
    return b.Finish();
}

// A flat strip on the road, a hair above the asphalt.
void Marking(MeshBuilder& b, float x, float width, float z0, float z1, Color color) {
    const float y = 0.01f, h = width * 0.5f;
    b.Quad({x - h, y, z0}, {x + h, y, z0}, {x + h, y, z1}, {x - h, y, z1}, color, Vec3::Up());
}

void DashedLine(MeshBuilder& b, float x, float dash, float gap, Color color) {
    for (float z = -kHalfLength; z < kHalfLength; z += dash + gap)
        Marking(b, x, 0.15f, z, std::min(z + dash, kHalfLength), color);
}

void Ground(MeshBuilder& b, float x0, float x1, float y, Color color) {
    b.Quad({x0, y, -kHalfLength}, {x1, y, -kHalfLength}, {x1, y, kHalfLength}, {x0, y, kHalfLength}, color, Vec3::Up());
}

// An office block with a band of windows per floor. `towardRoad` (−1 or +1
// along x) leaves out the bands on the side that faces away from a road and
// is never seen; 0 puts them on all four sides.
void Building(MeshBuilder& b, Vec3 base, Vec3 size, Color wall, bool litWindows, float towardRoad = 0) {
    b.Box(base + Vec3{0, size.y * 0.5f, 0}, size, wall);
    const Color glass = litWindows ? Rgb(1, 0.85f, 0.55f) : Rgb(0.2f, 0.3f, 0.42f);
    const float glow = litWindows ? 0.5f : 0;
    const float hx = size.x * 0.5f + 0.03f, hz = size.z * 0.5f + 0.03f;
    const float wx = size.x * 0.45f, wz = size.z * 0.45f;
    for (float y = 2.2f; y < size.y - 1; y += 3.2f) {
        const float y0 = base.y + y - 0.65f, y1 = base.y + y + 0.65f;
        for (float side : {-1.0f, 1.0f}) {
            const float x = base.x + side * hx, z = base.z + side * hz;
            if (towardRoad == 0 || side == towardRoad)
                b.Quad({x, y0, base.z - wz}, {x, y0, base.z + wz}, {x, y1, base.z + wz}, {x, y1, base.z - wz}, glass,
                       {side, 0, 0}, glow);
            b.Quad({base.x - wx, y0, z}, {base.x + wx, y0, z}, {base.x + wx, y1, z}, {base.x - wx, y1, z}, glass,
                   {0, 0, side}, glow);
        }
    }
    b.Box(base + Vec3{0, size.y + 0.3f, 0}, {size.x * 0.5f, 0.6f, size.z * 0.4f}, Shade(wall, 0.7f));  // roof plant
}

void StreetLamp(MeshBuilder& b, float x, float z, float side) {
    b.Cylinder({x, 0, z}, {x, 7, z}, 0.09f, 6, Rgb(0.35f, 0.36f, 0.4f));
    b.Limb({x, 7, z}, {x - side * 1.6f, 7.2f, z}, 0.08f, Rgb(0.35f, 0.36f, 0.4f));
    b.Box({x - side * 1.7f, 7.1f, z}, {0.5f, 0.15f, 0.3f}, Rgb(1, 0.92f, 0.7f), 1);
}

MeshData CityHighway() {
    MeshBuilder b("road_a");
    Ground(b, -kHalfWidth, kHalfWidth, 0, Rgb(0.2f, 0.2f, 0.22f));
    for (float x : {-4.0f, 4.0f}) DashedLine(b, x, 3, 6, kWhiteLine);
    for (float x : {-0.15f, 0.15f}) Marking(b, x, 0.12f, -kHalfLength, kHalfLength, kYellowLine);
    for (float x : {-7.6f, 7.6f}) Marking(b, x, 0.2f, -kHalfLength, kHalfLength, kWhiteLine);
    for (float side : {-1.0f, 1.0f}) {
        // Jersey barrier, pavement, then the blocks.
        b.TaperedBox({side * 8.3f, 0.4f, 0}, {0.6f, 0.8f, 2 * kHalfLength}, 0.4f, 1, Rgb(0.7f, 0.7f, 0.68f));
        b.Box({side * 11, 0.1f, 0}, {5, 0.2f, 2 * kHalfLength}, Rgb(0.55f, 0.55f, 0.55f));
        Ground(b, side > 0 ? 13.5f : -60, side > 0 ? 60 : -13.5f, 0.02f, Rgb(0.42f, 0.42f, 0.44f));
        for (float z = -37.5f; z < kHalfLength; z += 25) StreetLamp(b, side * 9.2f, z, side);
        Scatter rng(side > 0 ? 11 : 23);
        const Color walls[] = {Rgb(0.75f, 0.7f, 0.62f), Rgb(0.55f, 0.6f, 0.68f), Rgb(0.8f, 0.8f, 0.82f),
                               Rgb(0.62f, 0.45f, 0.38f), Rgb(0.45f, 0.5f, 0.45f)};
        for (float z = -kHalfLength; z < kHalfLength - 4;) {
            float length = rng.Range(14, 24);
            length = std::min(length, kHalfLength - z);
            float depth = rng.Range(10, 16), height = rng.Range(10, 42);
            Color wall = walls[static_cast<int>(rng.Range(0, 4.99f))];
            Building(b, {side * (15 + depth * 0.5f), 0, z + length * 0.5f}, {depth, height, length - 2}, wall, false, -side);
            z += length;
        }
    }
    return b.Finish();
}

void Tree(MeshBuilder& b, Vec3 at, float height, bool round) {
    b.Cylinder(at, at + Vec3{0, height * 0.4f, 0}, 0.18f * height / 6, 6, Rgb(0.4f, 0.27f, 0.15f));
    if (round) {
        b.Sphere(at + Vec3{0, height * 0.62f, 0}, Vec3{1, 1, 1} * (height * 0.3f), 3, 6, Rgb(0.22f, 0.5f, 0.18f));
    } else {
        b.Cone(at + Vec3{0, height * 0.25f, 0}, at + Vec3{0, height * 0.8f, 0}, height * 0.28f, 0, 7,
               Rgb(0.12f, 0.38f, 0.16f));
        b.Cone(at + Vec3{0, height * 0.55f, 0}, at + Vec3{0, height * 1.05f, 0}, height * 0.2f, 0, 7,
               Rgb(0.14f, 0.42f, 0.18f));
    }
}

MeshData CountryRoad() {
    MeshBuilder b("road_b");
    Ground(b, -kHalfWidth, kHalfWidth, 0, Rgb(0.3f, 0.3f, 0.31f));
    for (float x : {-4.0f, 4.0f}) DashedLine(b, x, 2, 4, kWhiteLine);
    DashedLine(b, 0, 6, 3, kYellowLine);
    for (float x : {-7.6f, 7.6f}) Marking(b, x, 0.15f, -kHalfLength, kHalfLength, kYellowLine);
    for (float side : {-1.0f, 1.0f}) {
        float inner = side * kHalfWidth, shoulder = side * 9.5f;
        Ground(b, std::min(inner, shoulder), std::max(inner, shoulder), -0.01f, Rgb(0.6f, 0.52f, 0.38f));  // gravel
        Ground(b, side > 0 ? 9.5f : -90, side > 0 ? 90 : -9.5f, -0.02f, Rgb(0.32f, 0.55f, 0.22f));          // grass
        // Guard rail on posts.
        for (float z = -kHalfLength; z < kHalfLength; z += 6.25f)
            b.Box({side * 9.1f, 0.4f, z + 3.125f}, {0.12f, 0.8f, 0.12f}, Rgb(0.45f, 0.45f, 0.48f));
        b.Box({side * 9.05f, 0.7f, 0}, {0.06f, 0.3f, 2 * kHalfLength}, Rgb(0.8f, 0.82f, 0.85f));
        // Crop rows farther out, then trees.
        for (int row = 0; row < 4; ++row) {
            float x = side * (24 + row * 3.0f);
            b.Box({x, 0.3f, 0}, {1.2f, 0.6f, 2 * kHalfLength - 4}, Rgb(0.55f, 0.62f, 0.2f));
        }
        Scatter rng(side > 0 ? 5 : 9);
        for (int i = 0; i < 7; ++i) {
            float x = side * rng.Range(12, 20), z = rng.Range(-kHalfLength + 3, kHalfLength - 3);
            Tree(b, {x, 0, z}, rng.Range(4, 8), i % 3 == 0);
        }
        for (int i = 0; i < 4; ++i) {
            float x = side * rng.Range(38, 70), z = rng.Range(-kHalfLength + 5, kHalfLength - 5);
            Tree(b, {x, 0, z}, rng.Range(6, 11), i % 2 == 0);
        }
        // A barn now and then.
        float barnX = side * 52, barnZ = side * 15;
        b.Box({barnX, 3, barnZ}, {10, 6, 14}, Rgb(0.62f, 0.14f, 0.1f));
        b.TaperedBox({barnX, 7.2f, barnZ}, {10.4f, 2.4f, 14.4f}, 0.1f, 1, Rgb(0.35f, 0.35f, 0.38f));
    }
    return b.Finish();
}

// `far`: the stand-in for pieces seen from afar, without the railing's posts,
// which are under a pixel across there.
MeshData SeaBridge(bool far) {
    MeshBuilder b(far ? "road_c_far" : "road_c");
    Ground(b, -kHalfWidth, kHalfWidth, 0, Rgb(0.25f, 0.26f, 0.29f));
    // Four lanes one way: the middle line is a lane line like the others,
    // flat, since the bike starts on it and traffic changes lanes across it.
    for (float x : {-4.0f, 0.0f, 4.0f}) DashedLine(b, x, 4, 4, kWhiteLine);
    for (float x : {-7.7f, 7.7f}) Marking(b, x, 0.2f, -kHalfLength, kHalfLength, kWhiteLine);
    const Color white = Rgb(0.93f, 0.93f, 0.95f), concrete = Rgb(0.62f, 0.62f, 0.6f);
    // The deck's sides and underside; its top is the road and walkways.
    for (float side : {-1.0f, 1.0f})
        b.Quad({side * 10, -2, -kHalfLength}, {side * 10, -2, kHalfLength}, {side * 10, 0, kHalfLength},
               {side * 10, 0, -kHalfLength}, concrete, {side, 0, 0});
    b.Quad({-10, -2, -kHalfLength}, {10, -2, -kHalfLength}, {10, -2, kHalfLength}, {-10, -2, kHalfLength}, concrete,
           {0, -1, 0});
    for (float side : {-1.0f, 1.0f}) {
        b.Box({side * 9, 0.12f, 0}, {2, 0.24f, 2 * kHalfLength}, Rgb(0.7f, 0.7f, 0.7f));  // walkway
        // Posts from inside the walkway to inside the rail: their ends are never seen.
        for (float z = -kHalfLength; z < kHalfLength && !far; z += 4)
            b.Box({side * 9.9f, 0.7f, z + 2}, {0.08f, 1.0f, 0.08f}, white, 0, kFaceMinusY | kFacePlusY);
        b.Box({side * 9.9f, 1.2f, 0}, {0.12f, 0.1f, 2 * kHalfLength}, white);
        // Pylon with stay cables fanning out both ways.
        Vec3 top{side * 10.5f, 28, 0};
        b.TaperedBox({side * 10.5f, 14, 0}, {1.2f, 28, 1.6f}, 0.6f, 0.6f, white);
        for (float z : {-45.0f, -32.0f, -19.0f, 19.0f, 32.0f, 45.0f})
            b.Limb(top - Vec3{0, 2 + std::fabs(z) * 0.05f, 0}, {side * 9.9f, 1.2f, z}, 0.12f, white, 0,
                   kFaceMinusZ | kFacePlusZ);  // ends inside the pylon and the rail
        b.Sphere(top + Vec3{0, 0.6f, 0}, {0.4f, 0.4f, 0.4f}, 3, 6, Rgb(1, 0.2f, 0.1f), 1);  // beacon
        for (float z = -25.0f; z < kHalfLength; z += 50) {
            b.Cylinder({side * 9.9f, 1.2f, z}, {side * 9.9f, 5.5f, z}, 0.08f, 6, white);
            b.Box({side * 9.4f, 5.5f, z}, {1.2f, 0.15f, 0.3f}, Rgb(1, 0.95f, 0.8f), 1);
        }
    }
    // Piers into the sea and the water around them.
    for (float x : {-6.0f, 6.0f}) b.Box({x, -6, 0}, {3, 8, 4}, concrete);
    const Color sea = Rgb(0.12f, 0.38f, 0.58f);
    // The sea either side of the deck (not under it, where it would never be seen).
    for (float side : {-1.0f, 1.0f})
        b.Quad({side * 10, -9, -kHalfLength}, {side * 250, -9, -kHalfLength}, {side * 250, -9, kHalfLength},
               {side * 10, -9, kHalfLength}, sea, Vec3::Up());
    Scatter rng(3);
    for (int i = 0; i < 10; ++i) {  // caps of foam
        float x = rng.Range(-120, 120), z = rng.Range(-kHalfLength + 2, kHalfLength - 2);
        if (std::fabs(x) < 14) x += x < 0 ? -14 : 14;
        b.Quad({x - 2, -8.98f, z - 0.3f}, {x + 2, -8.98f, z - 0.3f}, {x + 2, -8.98f, z + 0.3f}, {x - 2, -8.98f, z + 0.3f},
               Rgb(0.7f, 0.85f, 0.95f), Vec3::Up());
    }
    MeshData mesh = b.Finish();
    if (!far) mesh.farMesh = "road_c_far", mesh.farDistance = 150;
    return mesh;
}

MeshData CityBlock() {
    MeshBuilder b("city_block");
    const float half = 60;
    b.Quad({-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}, Rgb(0.5f, 0.5f, 0.52f), Vec3::Up());
    const Color asphalt = Rgb(0.2f, 0.2f, 0.22f);
    // Two roads crossing at the origin, with their markings.
    b.Quad({-half, 0.01f, -6}, {half, 0.01f, -6}, {half, 0.01f, 6}, {-half, 0.01f, 6}, asphalt, Vec3::Up());
    b.Quad({-6, 0.015f, -half}, {6, 0.015f, -half}, {6, 0.015f, half}, {-6, 0.015f, half}, asphalt, Vec3::Up());
    for (float t = -half; t < half; t += 6) {
        if (std::fabs(t + 1.5f) < 7) continue;
        b.Quad({t, 0.02f, -0.1f}, {t + 3, 0.02f, -0.1f}, {t + 3, 0.02f, 0.1f}, {t, 0.02f, 0.1f}, kWhiteLine, Vec3::Up());
        b.Quad({-0.1f, 0.025f, t}, {0.1f, 0.025f, t}, {0.1f, 0.025f, t + 3}, {-0.1f, 0.025f, t + 3}, kWhiteLine,
               Vec3::Up());
    }
    for (int i = -2; i <= 2; ++i)  // zebra crossing
        b.Quad({i * 1.2f - 0.4f, 0.03f, 7}, {i * 1.2f + 0.4f, 0.03f, 7}, {i * 1.2f + 0.4f, 0.03f, 10},
               {i * 1.2f - 0.4f, 0.03f, 10}, kWhiteLine, Vec3::Up());
    const Color walls[] = {Rgb(0.78f, 0.72f, 0.6f), Rgb(0.5f, 0.58f, 0.7f), Rgb(0.85f, 0.85f, 0.87f),
                           Rgb(0.65f, 0.42f, 0.35f), Rgb(0.4f, 0.45f, 0.42f), Rgb(0.9f, 0.8f, 0.55f)};
    Scatter rng(42);
    for (float qx : {-1.0f, 1.0f})
        for (float qz : {-1.0f, 1.0f})
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) {
                    float size = rng.Range(16, 22), height = rng.Range(12, 50);
                    Vec3 base{qx * (14 + i * 24.0f), 0, qz * (14 + j * 24.0f)};
                    Building(b, base, {size, height, size}, walls[(i * 2 + j + (qx > 0 ? 1 : 0) + (qz > 0 ? 3 : 0)) % 6],
                             rng.Range(0, 1) > 0.6f);
                }
    for (float qx : {-1.0f, 1.0f})
        for (int k = 0; k < 5; ++k) {
            float z = -50 + k * 24.0f;
            Tree(b, {qx * 7.5f, 0, z + 3}, 5, true);
            StreetLamp(b, qx * 6.8f, z + 14, qx);
        }
    return b.Finish();
}

}  // namespace

void BuildSceneryMeshes(std::vector<MeshData>& out) {
    out.push_back(Box());
    out.push_back(UnitWheel());
    out.push_back(Lamp());
    out.push_back(CityHighway());
    out.push_back(CountryRoad());
    out.push_back(SeaBridge(false));
    out.push_back(SeaBridge(true));
    out.push_back(CityBlock());
}

}  // namespace engine::content
