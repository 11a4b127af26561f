// The chase camera: following the bike, field of view, alternative views,
// the crash view, the keyboard shortcuts and the speed, gear and tachometer
// display.

#include "bike_scene.h"

#include <game/combat/bike_drive_rules.h>

#include <engine/ui.h>

#include <gtest/gtest.h>

namespace {

using engine::Vec3;
namespace drive = game::drive;

// Two kinds of check share this file. The plain tests call the drive rule functions with fixed
// numbers, while the fixture tests load a bike scene, run frames or press keys, and then read the
// camera through the fixture's pointers. LoadBikeScene therefore comes first in each scene test,
// before any use of bike, body or camera. The display tests at the end write bike fields by hand
// and call ShowBikeUI directly, so no frame runs between setting a value and reading its text.
class BikeCameraTest : public test::BikeSceneFixture {};

TEST(ChaseCameraRules, FieldOfViewWidensWithSpeedBetween60And90) {
    struct Case { float speed, fov; };
    // The angle grows by one degree per 10 units of speed from 60, so 100 gives 60 + 10 = 70.
    // Reverse speed (-20) is held at 60, and 450, which would give 105, is held at 90.
    const Case cases[] = {{0, 60}, {-20, 60}, {100, 70}, {200, 80}, {300, 90}, {450, 90}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(drive::ChaseFieldOfView(c.speed), c.fov) << c.speed;
}

TEST(ChaseCameraRules, TachometerNeedleAngle) {
    struct Case { float rpm, angle; };
    // These values fit rpm / 20 - 175: 5200 gives 260 - 175 = 85 and 3500 gives 0. At 8000 the sum
    // would be 225, so the 90 expected there is the upper stop.
    const Case cases[] = {{5200, 85}, {0, -175}, {3500, 0}, {8000, 90}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(drive::TachometerAngle(c.rpm), c.angle) << c.rpm;
}

TEST_F(BikeCameraTest, ChaseViewSitsBehindAndAboveTheBikeAtAFixedPitch) {
    LoadBikeScene();
    StepSeconds(4);
    const Vec3 lookPoint = Position() + Vec3{0, camera->height, 0};
    const Vec3 offset = cameraObject->Position() - lookPoint;
    EXPECT_NEAR(engine::Length(offset), camera->distance, 1e-3f);
    EXPECT_LT(offset.z, -4) << "behind the bike";
    EXPECT_GT(offset.y, 1) << "above the look point";
    EXPECT_NEAR(cameraObject->EulerAngles().x, camera->Angle, 0.01f);
    EXPECT_NEAR(cameraObject->EulerAngles().z, 0, 0.01f);
    // The camera looks through the point above the bike.
    EXPECT_GT(engine::Dot(cameraObject->Forward(), engine::Normalize(lookPoint - cameraObject->Position())), 0.9999f);
}

TEST_F(BikeCameraTest, FieldOfViewFollowsTheSpeedReadout) {
    LoadBikeScene();
    // Past 60 the expected angle is above 66, so a camera left at its resting 60 would fail.
    ASSERT_TRUE(StepUntil([&] { return bike->speed > 60; }, 15));
    Step();
    const auto* view = cameraObject->Get<engine::Camera>();
    EXPECT_FLOAT_EQ(view->fieldOfView, drive::ChaseFieldOfView(bike->speed));
}

TEST_F(BikeCameraTest, SwitchKeyCyclesTheAlternativeViewsAndBackToTheChaseView) {
    LoadBikeScene();
    StepSeconds(1);
    // An assertion rather than an expectation, because the lines below index views 0 and 1.
    ASSERT_EQ(camera->cameraSwitchView.size(), 2u) << "taken from the bike at start";
    Press("c");
    EXPECT_EQ(camera->Switch, 1);
    EXPECT_NEAR(engine::Length(cameraObject->Position() - camera->cameraSwitchView[0]->Position()), 0, 1e-3f);
    Press("c");
    EXPECT_EQ(camera->Switch, 2);
    // Position is checked right after a press, but rotation gets two seconds to come within one
    // degree.
    StepSeconds(2);
    EXPECT_LT(engine::Angle(cameraObject->Rotation(), camera->cameraSwitchView[1]->Rotation()), 1)
        << "turned to the view's rotation";
    Press("c");
    EXPECT_EQ(camera->Switch, 0);
}

TEST_F(BikeCameraTest, WithNoAlternativeViewsTheSwitchKeyKeepsTheChaseView) {
    // With an empty list the switch has nowhere to go but back to 0, and no press may index a
    // view.
    LoadBikeScene({.adjust = [](engine::World&, game::BikeControl& b) { b.bikeSetting.cameraSwitchView.clear(); }});
    for (int i = 0; i < 3; ++i) {
        Press("c");
        EXPECT_EQ(camera->Switch, 0);
    }
}

TEST_F(BikeCameraTest, AfterACrashTheCameraStaysAndOnlyTurnsTowardTheRider) {
    LoadBikeScene();
    StepSeconds(3);
    bike->crash = true;
    Step();
    const Vec3 where = cameraObject->Position();
    StepSeconds(1);
    // Without this distance, a camera still following a stopped bike would also pass the equality
    // below.
    ASSERT_GT(engine::Length(Position() - where), 3) << "the bike went on";
    EXPECT_EQ(cameraObject->Position(), where);
    const Vec3 toRider = engine::Normalize(bike->bikeSetting.bikerMan->Position() - where);
    EXPECT_GT(engine::Dot(cameraObject->Forward(), toRider), 0.9999f);

    bike->crash = false;
    StepSeconds(0.5f);
    EXPECT_NE(cameraObject->Position(), where) << "chasing again once the rider is back";
}

TEST_F(BikeCameraTest, ResetKeyTwiceWithinTwoSecondsPushesTheBikeUpOnce) {
    LoadBikeScene({.controlMode = game::ControlMode::simple});
    StepSeconds(1);
    Press("g");
    const float launched = body->Velocity().y;
    EXPECT_GT(launched, 10) << "pushed up";
    StepSeconds(1);
    const float falling = body->Velocity().y;
    // The bike must go on falling through the ignored press, so its upward speed has to drop below
    // this reading.
    Press("g");
    EXPECT_LT(body->Velocity().y, falling) << "a second press within 2 s does nothing";
    // The third press comes about 2.1 s after the first but only 1.1 s after the second, so it
    // also shows that an ignored press doesn't restart the wait.
    StepSeconds(1.1f);
    const float later = body->Velocity().y;
    Press("g");
    EXPECT_GT(body->Velocity().y, later + 10) << "available again after 2 s";
    EXPECT_GT(Uprightness(), 0.999f);
}

TEST_F(BikeCameraTest, ReloadKeyReopensTheCurrentScene) {
    LoadBikeScene();
    StepSeconds(1);
    Press("r");
    EXPECT_EQ(sceneBuilds, 2);
    // The reload built a new bike, so the fixture's pointers must be taken again before bike or
    // Position() is used.
    Bind();
    EXPECT_NE(game::BikeControl::instance, nullptr);
    EXPECT_EQ(game::BikeControl::instance, bike);
    EXPECT_LT(Position().z, 1) << "the new bike starts over";
}

TEST_F(BikeCameraTest, PoliceLightKeyTogglesItsFlag) {
    LoadBikeScene();
    Press("e");
    EXPECT_EQ(camera->PLValue, 1);
    Press("e");
    EXPECT_EQ(camera->PLValue, 0);
}

// Hangs bare text and image objects on the camera's BikeUI, so that ShowBikeUI has something to
// write to.
class BikeDisplayTest : public test::BikeSceneFixture {
protected:
    void SetUp() override {
        LoadBikeScene();
        Step();
        engine::Object& hud = world->CreateObject("HUD");
        camera->BikeUI.speedText = &world->CreateObject("Speed", &hud).Add<engine::Text>();
        camera->BikeUI.GearText = &world->CreateObject("Gear", &hud).Add<engine::Text>();
        camera->BikeUI.tachometerNeedle = &world->CreateObject("Needle", &hud).Add<engine::Image>();
        camera->BikeUI.barShiftGUI = &world->CreateObject("ShiftBar", &hud).Add<engine::Image>();
    }
    const engine::Text& Gear() const { return *camera->BikeUI.GearText; }
};

TEST_F(BikeDisplayTest, GearTextShowsGearReverseOrNeutralInTheirColours) {
    const engine::Color green = engine::Color::Green(), red = engine::Color::Red(), white = engine::Color::White();
    struct Case { bool automatic; int gear; bool neutral; float speed; const char* text; engine::Color color; };
    // With automatic gears, low speed decides neutral: gear 1 reads "1" at 1.5 but "N" at 0.5, and
    // gear 0 reads "R" only when moving. With manual gears speed doesn't matter: NeutralGear alone
    // gives "N", even at 30, and gear 0 reads "R" at a standstill.
    const Case cases[] = {
        {true, 3, false, 80, "3", green},   {true, 1, false, 1.5f, "1", green}, {true, 1, false, 0.5f, "N", white},
        {true, 0, false, 20, "R", red},     {true, 0, false, 0, "N", white},    {false, 0, true, 30, "N", white},
        {false, 0, false, 0, "R", red},     {false, 4, false, 0, "4", green},
    };
    for (const Case& c : cases) {
        bike->bikeSetting.automaticGear = c.automatic;
        bike->currentGear = c.gear;
        bike->NeutralGear = c.neutral;
        bike->speed = c.speed;
        camera->ShowBikeUI();
        SCOPED_TRACE(testing::Message() << "automatic " << c.automatic << " gear " << c.gear << " speed " << c.speed);
        EXPECT_EQ(Gear().text, c.text);
        EXPECT_EQ(Gear().color, c.color);
        // The stored gear stays the raw number even where the text shows "N" or "R".
        EXPECT_EQ(camera->gearst, c.gear);
    }
}

TEST_F(BikeDisplayTest, SpeedNeedleAndBoostBar) {
    bike->speed = 187.9f;
    bike->motorRPM = 5200;
    bike->powerShift = 50;
    camera->ShowBikeUI();
    // The fraction is cut off, not rounded: 187.9 reads 187.
    EXPECT_EQ(camera->BikeUI.speedText->text, "187");
    EXPECT_FLOAT_EQ(camera->thisAngle, 85);
    const engine::Quat needle = camera->BikeUI.tachometerNeedle->GetObject().LocalRotation();
    // The needle turns by the negated angle about the forward axis, so 85 becomes -85.
    EXPECT_NEAR(engine::Angle(needle, engine::Quat::AngleAxis(-85, Vec3::Forward())), 0, 0.01f);
    // A powerShift of 50 halves the bar's width only, which makes 100 a full bar.
    EXPECT_EQ(camera->BikeUI.barShiftGUI->GetObject().LocalScale(), (Vec3{0.5f, 1, 1}));

    // A second, shorter value shows that the text is replaced whole and carries no leading zeros.
    bike->speed = 3.2f;
    camera->ShowBikeUI();
    EXPECT_EQ(camera->BikeUI.speedText->text, "3");
}

}  // namespace
