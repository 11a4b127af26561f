// Bikes, the rider, weapons, traffic vehicles and the small props of a level.
// Sizes follow the bike builder: a body of about 0.5 × 0.8 × 1.9 centred on
// its middle, wheels of radius 0.3 on axles 0.7 ahead and behind, 0.18 below
// the centre, added by the game as separate objects.

#include "content_builders.h"
#include "mesh_builder.h"

#include <cmath>

namespace engine::content {

namespace {

constexpr Color kTint = Rgb(0.92f, 0.92f, 0.92f);  // takes the renderer's colour
constexpr Color kBlack = Rgb(0.06f, 0.06f, 0.07f);
constexpr Color kDark = Rgb(0.16f, 0.16f, 0.18f);
constexpr Color kSteel = Rgb(0.62f, 0.63f, 0.66f);
constexpr Color kChrome = Rgb(0.85f, 0.86f, 0.9f);
constexpr Color kGlass = Rgb(0.12f, 0.18f, 0.26f);
constexpr Color kHeadLamp = Rgb(1.0f, 0.95f, 0.75f);
constexpr Color kTailLamp = Rgb(0.95f, 0.08f, 0.05f);
constexpr Color kSkin = Rgb(0.86f, 0.66f, 0.52f);

constexpr float kAxleY = -0.18f;
constexpr float kAxleZ = 0.7f;

/// How one of the ten bikes differs from the others.
struct BikeStyle {
    enum Kind { Sport, Naked, Cruiser, Chopper, Dirt, Scooter, Touring, Cafe, Supermoto, Hyper } kind;
    Color accent;  // frame, stripes and seat trim: shows whatever the tint
};

constexpr BikeStyle kBikeStyles[10] = {
    {BikeStyle::Sport, Rgb(0.1f, 0.1f, 0.12f)},    {BikeStyle::Naked, Rgb(0.75f, 0.55f, 0.1f)},
    {BikeStyle::Cruiser, Rgb(0.55f, 0.1f, 0.08f)}, {BikeStyle::Chopper, Rgb(0.7f, 0.7f, 0.75f)},
    {BikeStyle::Dirt, Rgb(0.1f, 0.35f, 0.8f)},     {BikeStyle::Scooter, Rgb(0.2f, 0.6f, 0.3f)},
    {BikeStyle::Touring, Rgb(0.25f, 0.25f, 0.3f)}, {BikeStyle::Cafe, Rgb(0.45f, 0.28f, 0.15f)},
    {BikeStyle::Supermoto, Rgb(0.9f, 0.45f, 0.05f)}, {BikeStyle::Hyper, Rgb(0.6f, 0.05f, 0.6f)},
};

// Front fork, rear swing arm, engine block and handlebar: common to every bike.
void BikeChassis(MeshBuilder& b, const BikeStyle& s, float rake, float barY, float barWidth) {
    Vec3 frontAxle{0, kAxleY, kAxleZ}, rearAxle{0, kAxleY, -kAxleZ};
    Vec3 forkTop{0, barY - 0.05f, kAxleZ - rake};
    for (float side : {-0.09f, 0.09f}) {
        b.Limb(frontAxle + Vec3{side, 0, 0}, forkTop + Vec3{side, 0, 0}, 0.045f, kChrome);
        b.Limb(rearAxle + Vec3{side, 0, 0}, Vec3{side, -0.05f, -0.15f}, 0.05f, s.accent);
    }
    b.Box({0, -0.1f, 0.05f}, {0.3f, 0.3f, 0.45f}, kDark);                    // engine
    b.Cylinder({-0.17f, -0.08f, 0.1f}, {0.17f, -0.08f, 0.1f}, 0.09f, 8, kSteel);  // cylinder head
    b.Limb({0.12f, -0.25f, 0.1f}, {0.14f, -0.05f, -0.75f}, 0.07f, kChrome);   // exhaust
    b.Limb({-barWidth, barY, kAxleZ - rake - 0.05f}, {barWidth, barY, kAxleZ - rake - 0.05f}, 0.035f, kBlack);
    b.Box({0, barY - 0.02f, kAxleZ - rake + 0.06f}, {0.14f, 0.1f, 0.06f}, kHeadLamp, 1);  // head lamp
    b.Box({0, 0.2f, -0.86f}, {0.12f, 0.05f, 0.04f}, kTailLamp, 0.6f);                  // tail lamp
}

MeshData Bike(int number) {
    const BikeStyle& s = kBikeStyles[number - 1];
    MeshBuilder b("bike_" + std::to_string(number));
    switch (s.kind) {
        case BikeStyle::Sport:
            BikeChassis(b, s, 0.18f, 0.38f, 0.28f);
            b.TaperedBox({0, 0.12f, 0.42f}, {0.42f, 0.42f, 0.55f}, 0.7f, 0.6f, kTint);  // fairing
            b.Box({0, 0.38f, 0.55f}, {0.3f, 0.12f, 0.06f}, Quat::Euler(-35, 0, 0), kGlass);
            b.TaperedBox({0, 0.24f, 0.0f}, {0.36f, 0.2f, 0.5f}, 0.8f, 0.8f, kTint);  // tank
            b.Box({0, 0.3f, -0.45f}, {0.26f, 0.08f, 0.5f}, s.accent);                // seat
            b.TaperedBox({0, 0.22f, -0.72f}, {0.24f, 0.16f, 0.3f}, 0.6f, 1, kTint);  // tail
            b.Box({0.2f, 0.1f, 0.4f}, {0.02f, 0.12f, 0.4f}, s.accent);             // stripe
            b.Box({-0.2f, 0.1f, 0.4f}, {0.02f, 0.12f, 0.4f}, s.accent);
            break;
        case BikeStyle::Naked:
            BikeChassis(b, s, 0.16f, 0.45f, 0.34f);
            b.TaperedBox({0, 0.22f, 0.08f}, {0.38f, 0.24f, 0.55f}, 0.75f, 0.8f, kTint);
            b.Box({0, 0.27f, -0.4f}, {0.28f, 0.1f, 0.5f}, kBlack);
            b.Limb({0, 0.1f, 0.4f}, {0, 0.2f, -0.6f}, 0.06f, s.accent);  // trellis spine
            b.Box({0, 0.22f, -0.75f}, {0.2f, 0.08f, 0.2f}, kTint);
            b.Sphere({0, 0.42f, 0.6f}, {0.1f, 0.1f, 0.08f}, 4, 8, kHeadLamp, 1);
            break;
        case BikeStyle::Cruiser:
            BikeChassis(b, s, 0.3f, 0.48f, 0.42f);
            b.Sphere({0, 0.2f, 0.1f}, {0.2f, 0.13f, 0.32f}, 5, 10, kTint);  // teardrop tank
            b.Box({0, 0.12f, -0.35f}, {0.34f, 0.1f, 0.5f}, Rgb(0.3f, 0.18f, 0.1f));
            b.TaperedBox({0, 0.05f, -0.75f}, {0.36f, 0.14f, 0.35f}, 0.9f, 0.7f, kTint);  // rear fender
            b.TaperedBox({0, -0.05f, 0.72f}, {0.2f, 0.1f, 0.4f}, 0.9f, 0.8f, kTint);     // front fender
            for (float x : {-0.2f, 0.2f}) b.Box({x, -0.25f, 0.35f}, {0.1f, 0.03f, 0.25f}, kChrome);  // boards
            break;
        case BikeStyle::Chopper:
            BikeChassis(b, s, 0.55f, 0.62f, 0.3f);
            b.Limb({0, kAxleY, kAxleZ + 0.25f}, {0, 0.55f, 0.25f}, 0.05f, kChrome);  // long fork rake
            b.Sphere({0, 0.22f, 0.05f}, {0.14f, 0.11f, 0.26f}, 5, 10, kTint);
            b.Box({0, 0.08f, -0.35f}, {0.28f, 0.08f, 0.4f}, kBlack);
            b.Limb({0, 0.1f, -0.55f}, {0, 0.55f, -0.7f}, 0.04f, kChrome);  // sissy bar
            for (float x : {-0.15f, 0.15f}) b.Limb({x, 0.62f, 0.2f}, {x, 0.9f, 0.15f}, 0.035f, kChrome);  // ape hangers
            break;
        case BikeStyle::Dirt:
            BikeChassis(b, s, 0.14f, 0.52f, 0.4f);
            b.TaperedBox({0, 0.28f, 0.05f}, {0.34f, 0.22f, 0.5f}, 0.8f, 0.9f, kTint);
            b.Box({0, 0.34f, -0.4f}, {0.24f, 0.08f, 0.65f}, s.accent);
            b.TaperedBox({0, 0.2f, 0.75f}, {0.18f, 0.05f, 0.5f}, 1, 0.8f, kTint);  // high front fender
            b.Box({0, 0.4f, 0.62f}, {0.25f, 0.22f, 0.04f}, kTint);                   // number plate
            b.Box({0, 0.4f, 0.645f}, {0.12f, 0.1f, 0.01f}, kBlack);
            break;
        case BikeStyle::Scooter:
            BikeChassis(b, s, 0.1f, 0.55f, 0.3f);
            b.TaperedBox({0, -0.1f, -0.25f}, {0.5f, 0.45f, 0.9f}, 0.9f, 0.9f, kTint);   // body shell
            b.Box({0, -0.2f, 0.25f}, {0.34f, 0.06f, 0.45f}, kDark);                     // floor board
            b.TaperedBox({0, 0.15f, 0.55f}, {0.4f, 0.7f, 0.12f}, 0.6f, 1, kTint);        // leg shield
            b.Box({0, 0.22f, -0.3f}, {0.32f, 0.1f, 0.55f}, s.accent);
            break;
        case BikeStyle::Touring:
            BikeChassis(b, s, 0.22f, 0.5f, 0.38f);
            b.TaperedBox({0, 0.15f, 0.45f}, {0.56f, 0.55f, 0.45f}, 0.7f, 0.6f, kTint);
            b.Box({0, 0.5f, 0.5f}, {0.42f, 0.3f, 0.05f}, Quat::Euler(-20, 0, 0), kGlass);
            b.Box({0, 0.3f, -0.3f}, {0.34f, 0.12f, 0.6f}, kBlack);
            for (float x : {-0.3f, 0.3f}) b.Box({x, 0.05f, -0.6f}, {0.2f, 0.32f, 0.45f}, kTint);  // panniers
            b.Box({0, 0.4f, -0.8f}, {0.4f, 0.28f, 0.3f}, kTint);                                  // top case
            break;
        case BikeStyle::Cafe:
            BikeChassis(b, s, 0.18f, 0.34f, 0.26f);
            b.Sphere({0, 0.26f, 0.1f}, {0.17f, 0.12f, 0.3f}, 5, 10, kTint);
            b.Box({0, 0.28f, -0.35f}, {0.24f, 0.07f, 0.4f}, s.accent);
            b.TaperedBox({0, 0.32f, -0.62f}, {0.26f, 0.18f, 0.18f}, 0.7f, 0.6f, kTint);  // seat cowl
            b.Sphere({0, 0.36f, 0.62f}, {0.1f, 0.1f, 0.07f}, 4, 8, kHeadLamp, 1);
            b.Box({0, 0.26f, 0.1f}, {0.05f, 0.245f, 0.6f}, s.accent);  // racing stripe
            break;
        case BikeStyle::Supermoto:
            BikeChassis(b, s, 0.14f, 0.5f, 0.4f);
            b.TaperedBox({0, 0.27f, 0.05f}, {0.32f, 0.2f, 0.45f}, 0.8f, 0.9f, kTint);
            b.Box({0, 0.33f, -0.4f}, {0.22f, 0.08f, 0.6f}, kBlack);
            b.Box({0.17f, 0.2f, 0.05f}, {0.02f, 0.16f, 0.4f}, s.accent);
            b.Box({-0.17f, 0.2f, 0.05f}, {0.02f, 0.16f, 0.4f}, s.accent);
            b.TaperedBox({0, 0.25f, -0.72f}, {0.2f, 0.1f, 0.3f}, 0.7f, 1, s.accent);
            break;
        case BikeStyle::Hyper:
            BikeChassis(b, s, 0.2f, 0.34f, 0.26f);
            b.TaperedBox({0, 0.08f, 0.35f}, {0.5f, 0.5f, 0.75f}, 0.6f, 0.5f, kTint);  // full fairing
            b.Box({0, 0.32f, 0.55f}, {0.28f, 0.1f, 0.05f}, Quat::Euler(-45, 0, 0), kGlass);
            b.TaperedBox({0, 0.22f, -0.15f}, {0.34f, 0.18f, 0.4f}, 0.8f, 0.8f, kTint);
            b.Box({0, 0.27f, -0.5f}, {0.22f, 0.07f, 0.3f}, s.accent);
            b.TaperedBox({0, 0.26f, -0.75f}, {0.22f, 0.18f, 0.28f}, 0.4f, 0.7f, kTint);
            for (float x : {-0.26f, 0.26f}) b.Box({x, 0.0f, 0.45f}, {0.03f, 0.08f, 0.2f}, s.accent);  // winglets
            break;
    }
    return b.Finish();
}

// The rider's body parts relative to the hips, shared by the player's rider
// and the enemy riders.
void RiderParts(MeshBuilder& b, Color suit, Color helmet, Color visor) {
    b.Box({0, 0.02f, -0.02f}, {0.32f, 0.14f, 0.22f}, suit);  // pelvis
    b.Limb({0, 0.05f, 0}, {0, 0.48f, 0.22f}, 0.3f, suit);    // torso leaning forward
    b.Sphere({0, 0.66f, 0.33f}, {0.14f, 0.14f, 0.15f}, 5, 10, helmet);
    b.Box({0, 0.64f, 0.45f}, {0.18f, 0.07f, 0.04f}, visor);
    for (float side : {-1.0f, 1.0f}) {
        Vec3 shoulder{side * 0.18f, 0.45f, 0.22f}, elbow{side * 0.27f, 0.25f, 0.42f}, hand{side * 0.3f, -0.02f, 0.62f};
        b.Limb(shoulder, elbow, 0.09f, suit);
        b.Limb(elbow, hand, 0.08f, suit);
        b.Box(hand, {0.08f, 0.08f, 0.1f}, kBlack);  // glove
        Vec3 hip{side * 0.12f, 0, 0}, knee{side * 0.2f, 0.02f, 0.34f}, foot{side * 0.16f, -0.42f, 0.18f};
        b.Limb(hip, knee, 0.13f, suit);
        b.Limb(knee, foot, 0.11f, suit);
        b.Box(foot + Vec3{0, -0.03f, 0.05f}, {0.1f, 0.08f, 0.2f}, kBlack);  // boot
    }
}

MeshData Rider() {
    MeshBuilder b("rider");
    RiderParts(b, Rgb(0.2f, 0.22f, 0.3f), Rgb(0.95f, 0.95f, 0.95f), kGlass);
    b.Box({0, 0.3f, -0.05f}, {0.31f, 0.04f, 0.1f}, Quat::Euler(-25, 0, 0), Rgb(0.9f, 0.5f, 0.05f));  // jacket stripe
    return b.Finish();
}

MeshData Weapon(int number) {
    MeshBuilder b("weapon_" + std::to_string(number));
    const Color wood = Rgb(0.6f, 0.42f, 0.22f), grip = Rgb(0.12f, 0.1f, 0.1f);
    switch (number) {
        case 0:  // baseball bat
            b.Cylinder({0, -0.08f, 0}, {0, 0.15f, 0}, 0.025f, 8, grip);
            b.Cone({0, 0.15f, 0}, {0, 0.8f, 0}, 0.025f, 0.045f, 8, wood);
            break;
        case 1:  // steel pipe
            b.Cylinder({0, -0.08f, 0}, {0, 0.8f, 0}, 0.022f, 8, kSteel);
            b.Cylinder({0, 0.78f, 0}, {0, 0.84f, 0}, 0.032f, 8, kSteel);
            break;
        case 2:  // chain with a wrapped grip
            b.Cylinder({0, -0.08f, 0}, {0, 0.1f, 0}, 0.025f, 8, grip);
            for (int i = 0; i < 9; ++i) {
                float y = 0.12f + i * 0.08f;
                b.Box({0, y, 0}, {i % 2 ? 0.02f : 0.05f, 0.07f, i % 2 ? 0.05f : 0.02f}, kChrome);
            }
            break;
        case 3:  // hockey stick
            b.Box({0, 0.35f, 0}, {0.03f, 0.9f, 0.02f}, wood);
            b.Box({0, 0.82f, 0.08f}, {0.03f, 0.07f, 0.2f}, Quat::Euler(10, 0, 0), Rgb(0.9f, 0.9f, 0.9f));
            break;
        case 4:  // machete
            b.Box({0, 0.02f, 0}, {0.035f, 0.2f, 0.03f}, grip);
            b.Box({0, 0.14f, 0}, {0.05f, 0.03f, 0.09f}, kSteel);
            b.TaperedBox({0, 0.45f, 0.015f}, {0.012f, 0.6f, 0.07f}, 1, 0.6f, kChrome);
            break;
        case 5:  // axe
            b.Box({0, 0.3f, 0}, {0.035f, 0.8f, 0.035f}, wood);
            b.TaperedBox({0, 0.64f, 0.09f}, {0.02f, 0.14f, 0.16f}, 1, 1, kSteel);
            b.Box({0, 0.64f, 0.17f}, {0.025f, 0.2f, 0.02f}, kChrome);
            break;
        case 6:  // sledgehammer
            b.Box({0, 0.33f, 0}, {0.035f, 0.85f, 0.035f}, wood);
            b.Box({0, 0.8f, 0}, {0.1f, 0.12f, 0.24f}, kDark);
            break;
        default:  // spiked club
            b.Cylinder({0, -0.08f, 0}, {0, 0.1f, 0}, 0.025f, 8, grip);
            b.Cone({0, 0.1f, 0}, {0, 0.72f, 0}, 0.03f, 0.07f, 8, Rgb(0.35f, 0.25f, 0.15f));
            for (int i = 0; i < 8; ++i) {
                float a = i * kPi / 4, y = 0.45f + (i % 2) * 0.15f;
                Vec3 base{0.05f * std::cos(a), y, 0.05f * std::sin(a)};
                b.Cone(base, base + Vec3{0.07f * std::cos(a), 0, 0.07f * std::sin(a)}, 0.015f, 0, 5, kChrome);
            }
            break;
    }
    return b.Finish();
}

// Wheels and lamps of a four-wheeled vehicle of the given footprint.
void CarRunningGear(MeshBuilder& b, float width, float length, float wheelRadius, float lampY) {
    float x = width * 0.5f - 0.12f, z = length * 0.5f - wheelRadius - 0.35f;
    for (float sx : {-x, x})
        for (float sz : {-z, z}) b.Wheel({sx, wheelRadius, sz}, wheelRadius, 0.26f, kBlack, kSteel);
    for (float sx : {-1.0f, 1.0f}) {
        b.Box({sx * (width * 0.5f - 0.25f), lampY, length * 0.5f + 0.01f}, {0.3f, 0.14f, 0.04f}, kHeadLamp, 1);
        b.Box({sx * (width * 0.5f - 0.2f), lampY + 0.05f, -length * 0.5f - 0.01f}, {0.25f, 0.14f, 0.04f}, kTailLamp,
              0.8f);
    }
}

// Vehicles come with a stand-in of rounder parts cut coarser (wheels a few
// pixels across there) for beyond this distance.
constexpr float kVehicleFarDistance = 40;

MeshData FinishVehicle(MeshBuilder& b, Detail detail) {
    MeshData mesh = b.Finish();
    if (detail == Detail::Full) mesh.farMesh = mesh.name + "_far", mesh.farDistance = kVehicleFarDistance;
    return mesh;
}

MeshData Sedan(Detail detail) {
    MeshBuilder b(detail == Detail::Far ? "car_sedan_far" : "car_sedan", detail);
    const float w = 1.8f, l = 4.4f;
    b.Box({0, 0.62f, 0}, {w, 0.55f, l}, kTint);  // body
    // Cabin with sloping screens: the top is shorter than the base.
    Vec3 k[8];
    for (int i = 0; i < 8; ++i) {
        bool top = i & 2;
        float x = (i & 1 ? 1 : -1) * (top ? 0.72f : 0.86f);
        float z = i & 4 ? (top ? 0.45f : 1.05f) : (top ? -0.9f : -1.45f);
        k[i] = {x, top ? 1.42f : 0.9f, z};
    }
    b.Hexahedron(k, kTint);
    b.Quad({-0.70f, 0.95f, 1.02f}, {0.70f, 0.95f, 1.02f}, {0.62f, 1.38f, 0.48f}, {-0.62f, 1.38f, 0.48f}, kGlass,
           {0, 0.6f, 1});  // windscreen, a hair out from the cabin
    b.Quad({-0.70f, 0.95f, -1.42f}, {0.70f, 0.95f, -1.42f}, {0.62f, 1.38f, -0.93f}, {-0.62f, 1.38f, -0.93f}, kGlass,
           {0, 0.6f, -1});
    for (float sx : {-1.0f, 1.0f})
        b.Quad({sx * 0.87f, 0.97f, 0.95f}, {sx * 0.87f, 0.97f, -1.35f}, {sx * 0.75f, 1.36f, -0.85f},
               {sx * 0.75f, 1.36f, 0.4f}, kGlass, {sx, 0.3f, 0});
    b.Box({0, 0.42f, l * 0.5f}, {w * 0.95f, 0.18f, 0.1f}, kDark);   // bumpers
    b.Box({0, 0.42f, -l * 0.5f}, {w * 0.95f, 0.18f, 0.1f}, kDark);
    CarRunningGear(b, w, l, 0.34f, 0.72f);
    return FinishVehicle(b, detail);
}

MeshData Van(Detail detail) {
    MeshBuilder b(detail == Detail::Far ? "car_van_far" : "car_van", detail);
    const float w = 2.0f, l = 5.0f;
    b.Box({0, 1.25f, -0.35f}, {w, 1.85f, 4.3f}, kTint);                          // cargo body
    b.TaperedBox({0, 0.95f, 2.15f}, {w, 1.25f, 0.7f}, 1, 0.4f, kTint);           // nose
    b.Quad({-0.9f, 1.45f, 1.85f}, {0.9f, 1.45f, 1.85f}, {0.9f, 2.05f, 1.5f}, {-0.9f, 2.05f, 1.5f}, kGlass, {0, 0.5f, 1});
    for (float sx : {-1.0f, 1.0f})
        b.Quad({sx * 1.01f, 1.4f, 1.4f}, {sx * 1.01f, 1.4f, 0.5f}, {sx * 1.01f, 1.95f, 0.5f}, {sx * 1.01f, 1.95f, 1.4f},
               kGlass, {sx, 0, 0});
    b.Box({0, 1.3f, -0.3f}, {w + 0.02f, 0.2f, 3.0f}, Rgb(0.85f, 0.35f, 0.1f));  // side band
    b.Box({0, 0.45f, l * 0.5f}, {w * 0.95f, 0.22f, 0.12f}, kDark);
    b.Box({0, 0.45f, -l * 0.5f}, {w * 0.95f, 0.22f, 0.12f}, kDark);
    CarRunningGear(b, w, l, 0.36f, 0.85f);
    return FinishVehicle(b, detail);
}

MeshData Truck(Detail detail) {
    MeshBuilder b(detail == Detail::Far ? "car_truck_far" : "car_truck", detail);
    const float w = 2.5f, l = 8.0f;
    b.Box({0, 1.55f, 2.95f}, {w, 2.2f, 2.1f}, kTint);                                   // cab
    b.Quad({-1.1f, 2.0f, 4.01f}, {1.1f, 2.0f, 4.01f}, {1.1f, 2.5f, 4.01f}, {-1.1f, 2.5f, 4.01f}, kGlass, {0, 0, 1});
    b.Box({0, 1.0f, 3.99f}, {2.0f, 0.5f, 0.04f}, kSteel);                               // grille
    b.Box({0, 2.05f, -1.05f}, {w + 0.1f, 2.8f, 5.7f}, Rgb(0.8f, 0.8f, 0.78f));        // cargo box
    b.Box({0, 0.75f, -0.5f}, {1.2f, 0.3f, 7.0f}, kDark);                                // chassis rails
    for (float sx : {-1.0f, 1.0f}) b.Box({sx * 1.31f, 2.05f, -1.05f}, {0.02f, 0.5f, 5.2f}, Rgb(0.1f, 0.35f, 0.7f));
    b.Box({0, 0.5f, l * 0.5f}, {w, 0.25f, 0.14f}, kDark);
    CarRunningGear(b, w, l, 0.5f, 1.0f);
    b.Wheel({-(w * 0.5f - 0.12f), 0.5f, -1.6f}, 0.5f, 0.3f, kBlack, kSteel);  // tandem axle
    b.Wheel({(w * 0.5f - 0.12f), 0.5f, -1.6f}, 0.5f, 0.3f, kBlack, kSteel);
    return FinishVehicle(b, detail);
}

// The suit and the fairing are light, so the level's skin texture, which
// multiplies the whole mesh, shows its colours there; wheels, engine and
// gloves stay dark under any skin.
MeshData EnemyRider(Detail detail) {
    MeshBuilder b(detail == Detail::Far ? "enemy_rider_far" : "enemy_rider", detail);
    const float ride = 0.48f;  // the bike's centre above the ground
    b.SetPlacement({0, ride, 0});
    BikeChassis(b, kBikeStyles[0], 0.18f, 0.4f, 0.3f);
    b.TaperedBox({0, 0.15f, 0.35f}, {0.42f, 0.4f, 0.6f}, 0.7f, 0.6f, Rgb(0.6f, 0.6f, 0.62f));
    b.Box({0, 0.3f, -0.4f}, {0.26f, 0.08f, 0.5f}, Rgb(0.55f, 0.05f, 0.05f));
    for (float z : {-kAxleZ, kAxleZ}) b.Wheel({0, kAxleY, z}, 0.3f, 0.14f, kBlack, kSteel);
    b.SetPlacement({0, ride + 0.48f, -0.1f});
    RiderParts(b, Rgb(0.85f, 0.85f, 0.85f), Rgb(0.7f, 0.08f, 0.06f), Rgb(0.05f, 0.05f, 0.05f));
    b.Box({0, 0.45f, 0.0f}, {0.3f, 0.06f, 0.05f}, Rgb(0.8f, 0.1f, 0.05f));  // red band on the back
    return FinishVehicle(b, detail);
}

MeshData BossMarker() {
    MeshBuilder b("boss_marker");
    const Color red = Rgb(1, 0.15f, 0.1f);
    // A downward chevron: two bars meeting at the bottom point.
    b.Limb({0, 0.05f, 0}, {-0.45f, 0.6f, 0}, 0.18f, red, 0.8f);
    b.Limb({0, 0.05f, 0}, {0.45f, 0.6f, 0}, 0.18f, red, 0.8f);
    b.Sphere({0, 0.95f, 0}, {0.16f, 0.16f, 0.16f}, 4, 8, Rgb(1, 0.8f, 0.1f), 0.9f);
    return b.Finish();
}

// A collected coin rises through the chase camera's path as the camera comes
// up behind the bike: at the lens it would flash across the whole view for a
// frame. Nearer than this it already covers over half the view's height, and
// is left out instead.
constexpr float kCoinNearDistance = 1.5f;

// `far`: the stand-in for coins a few pixels across: fewer sides, and of the
// raised middle and mark only their faces, which stand out by under a pixel.
MeshData Coin(bool far) {
    MeshBuilder b(far ? "coin_far" : "coin");
    const Color gold = Rgb(1, 0.78f, 0.15f), middle = Rgb(0.95f, 0.65f, 0.1f), mark = Rgb(1, 0.9f, 0.4f);
    b.Cylinder({0, 0, -0.05f}, {0, 0, 0.05f}, 0.5f, far ? 8 : 14, gold, 0.25f);
    if (far) {
        for (float side : {-1.0f, 1.0f}) b.Disc({0, 0, side * 0.07f}, {0, 0, side}, 0.32f, 6, middle, 0.3f);
        b.Box({0, 0, 0}, {0.12f, 0.4f, 0.16f}, mark, 0.4f, kFaceMinusX | kFacePlusX | kFaceMinusY | kFacePlusY);
    } else {
        b.Cylinder({0, 0, -0.07f}, {0, 0, 0.07f}, 0.32f, 10, middle, 0.3f);
        b.Box({0, 0, 0}, {0.12f, 0.4f, 0.16f}, mark, 0.4f);  // embossed mark
    }
    MeshData mesh = b.Finish();
    if (!far) mesh.farMesh = "coin_far", mesh.farDistance = 40;
    mesh.nearDistance = kCoinNearDistance;
    return mesh;
}

MeshData Booster() {
    MeshBuilder b("booster");
    const Color cyan = Rgb(0.1f, 0.85f, 1), blue = Rgb(0.1f, 0.3f, 0.9f);
    b.Box({0, -0.45f, 0}, {1.1f, 0.08f, 1.1f}, blue, 0.3f);  // base pad
    for (int i = 0; i < 2; ++i) {  // two forward chevrons
        float z = -0.2f + i * 0.4f;
        b.Limb({-0.4f, -0.38f, z - 0.2f}, {0, -0.38f, z + 0.15f}, 0.1f, cyan, 0.9f);
        b.Limb({0.4f, -0.38f, z - 0.2f}, {0, -0.38f, z + 0.15f}, 0.1f, cyan, 0.9f);
    }
    b.Cylinder({0, -0.3f, 0}, {0, 0.35f, 0}, 0.18f, 10, cyan, 0.6f);  // canister
    b.Cone({0, 0.35f, 0}, {0, 0.55f, 0}, 0.18f, 0, 10, Rgb(0.9f, 0.95f, 1), 0.6f);
    return b.Finish();
}

// A gate over the 16-wide road: two pillars and a beam.
void Gate(MeshBuilder& b, float height, float pillar, Color pillarColor) {
    for (float x : {-8.6f, 8.6f}) {
        b.Box({x, height * 0.5f, 0}, {pillar, height, pillar}, pillarColor);
        b.Box({x, 0.15f, 0}, {pillar + 0.3f, 0.3f, pillar + 0.3f}, kDark);
    }
}

MeshData FinishArch() {
    MeshBuilder b("finish_arch");
    const float h = 7;
    Gate(b, h, 0.8f, Rgb(0.85f, 0.85f, 0.88f));
    b.Box({0, h - 0.7f, 0}, {18, 1.4f, 0.5f}, Rgb(0.9f, 0.1f, 0.1f));  // banner
    // Chequered strip on both faces of the banner.
    for (int i = 0; i < 36; ++i)
        for (int row = 0; row < 2; ++row) {
            Color c = (i + row) % 2 ? Rgb(0.05f, 0.05f, 0.05f) : Rgb(0.97f, 0.97f, 0.97f);
            float x = -8.75f + i * 0.5f, y = h - 1.15f + row * 0.4f;
            b.Box({x, y, 0}, {0.5f, 0.4f, 0.54f}, c, 0.15f);
        }
    for (int i = 0; i < 2; ++i)  // lamps on top
        b.Sphere({i ? 8.6f : -8.6f, h + 0.3f, 0}, {0.35f, 0.35f, 0.35f}, 4, 8, Rgb(1, 0.9f, 0.5f), 1);
    return b.Finish();
}

MeshData CheckpointGate() {
    MeshBuilder b("checkpoint_gate");
    const float h = 5.5f;
    Gate(b, h, 0.45f, Rgb(0.95f, 0.75f, 0.1f));
    b.Box({0, h - 0.4f, 0}, {17.6f, 0.8f, 0.3f}, Rgb(0.1f, 0.55f, 0.95f), 0.2f);
    for (int i = 0; i < 9; ++i)  // arrow marks along the beam
        b.Box({-8 + i * 2.0f, h - 0.4f, 0}, {0.5f, 0.5f, 0.34f}, Quat::Euler(0, 0, 45), Rgb(1, 1, 1), 0.5f);
    b.Quad({-8, 0.01f, -0.6f}, {8, 0.01f, -0.6f}, {8, 0.01f, 0.6f}, {-8, 0.01f, 0.6f}, Rgb(0.95f, 0.75f, 0.1f),
           Vec3::Up());  // line across the road
    return b.Finish();
}

}  // namespace

void BuildVehicleMeshes(std::vector<MeshData>& out) {
    for (int i = 1; i <= 10; ++i) out.push_back(Bike(i));
    out.push_back(Rider());
    for (int i = 0; i <= 7; ++i) out.push_back(Weapon(i));
    for (Detail detail : {Detail::Full, Detail::Far}) {
        out.push_back(Sedan(detail));
        out.push_back(Van(detail));
        out.push_back(Truck(detail));
        out.push_back(EnemyRider(detail));
    }
    out.push_back(BossMarker());
    out.push_back(Coin(false));
    out.push_back(Coin(true));
    out.push_back(Booster());
    out.push_back(FinishArch());
    out.push_back(CheckpointGate());
}

}  // namespace engine::content
