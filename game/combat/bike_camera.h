#pragma once
// The chase camera: follows the bike from behind at a fixed pitch, widens its
// field of view with speed, offers alternative views and looks at the rider
// after a crash. Also the speed, gear and tachometer display.

#include <engine/object.h>
#include <engine/physics.h>
#include <engine/render.h>
#include <engine/ui.h>

#include <vector>

namespace game {

class BikeControl;

struct BikeUIWidgets {
    engine::Image* tachometerNeedle = nullptr;
    engine::Image* barShiftGUI = nullptr;
    engine::Text* speedText = nullptr;
    engine::Text* GearText = nullptr;
};

class BikeCamera : public engine::ComponentOf<BikeCamera> {
public:
    static constexpr const char* kTypeName = "BikeCamera";
    static void RegisterOperations(engine::ComponentType& type);

    engine::Object* target = nullptr;
    engine::Object* BikerMan = nullptr;
    float smooth = 0.3f;    ///< seconds
    float distance = 5;
    float height = 1;
    float Angle = 20;       ///< degrees
    std::vector<engine::Object*> cameraSwitchView;
    BikeUIWidgets BikeUI;
    uint32_t lineOfSightMask = 0;
    float yVelocity = 0, xVelocity = 0;
    int Switch = 0;
    int gearst = 0;
    float thisAngle = -150;
    float restTime = 0;
    BikeControl* bikeScript = nullptr;
    engine::RigidBody* myRigidbody = nullptr;
    int PLValue = 0;

    void CameraSwitch();
    void RestBike();
    void PoliceLightSwitch();
    void ShowBikeUI();
    void BikeAccelForward(float amount);
    void BikeAccelBack(float amount);
    void BikeSteer(float amount);
    void BikeHandBrake(bool flag);
    void BikeShift(bool flag);

    void OnStart() override;
    void OnFrameStep(float dt) override;

private:
    engine::Camera* camera_ = nullptr;
    int keyG_ = -1, keyR_ = -1, keyE_ = -1, keyC_ = -1;
    char speedBuffer_[16] = {};
};

/// On the heads-up display's gauge: runs the camera's ShowBikeUI every frame,
/// so the speed, gear, needle and boost bar follow the ride.
class BikeGauge : public engine::ComponentOf<BikeGauge> {
public:
    static constexpr const char* kTypeName = "BikeGauge";
    BikeCamera* camera = nullptr;
    void OnFrameStep(float) override {
        if (camera) camera->ShowBikeUI();
    }
};

}  // namespace game
