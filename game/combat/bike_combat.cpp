// The rider's side of the player bike: the finish line with its kill target,
// checkpoints, strikes dealt in an enemy's strike zone and taken when passing
// one, and the sound of any collision.

#include <game/core/store_values.h>
#include <game/combat/bike_control.h>

#include <game/combat/animator.h>
#include <game/combat/bike_animation.h>
#include <game/combat/bike_camera.h>
#include <game/combat/dummy_player.h>
#include <game/combat/traffic_car.h>
#include <game/level/game_manager.h>

#include <engine/log.h>
#include <engine/store.h>
#include <engine/world.h>

#include <algorithm>
#include <string>

namespace game {

using engine::Object;
using engine::Vec3;

namespace {

// Health a counter-strike takes, and the knock it gives the bike (applied as
// a force over the step, not as an impulse).
constexpr int kCounterStrikeDamage = 10;
constexpr float kKnockForce = 700000;
constexpr float kKnockTorque = 80000;

}  // namespace

void BikeControl::enableIK() {
    if (GameManager::instance && GameManager::instance->Bike_Animation) GameManager::instance->Bike_Animation->StowWeapons();
}

void BikeControl::OnTriggerStay(engine::Collider& other) {
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    Object& zone = other.GetObject();

    if (zone.Tag() == "FinishTrigger" && !IsFinishTriggered) {
        IsFinishTriggered = true;
        const int level = gm->SelLevel;
        const int target =
            level >= 1 && level <= static_cast<int>(gm->LvlTargets.size()) ? gm->LvlTargets[level - 1] : 0;
        if (gm->KillsCount < target) {
            gm->NoteFailure(FailReason::TooFewKills);
            gm->Invoke(&GameManager::LevelFail, "LevelFail", 1);
            // The failure leaves the scene first and so discards the pop-up.
            if (gm->prevSavePos != 0) gm->Invoke(&GameManager::ShowLifePopup, "ShowLifePopup", 2);
        } else {
            gm->PlaySound(gm->FinishSound);
            gm->LevelCompleted = true;
            engine::Store& store = GetWorld().GetStore();
            const std::string current = "currentLevelCount" + std::to_string(level);
            const std::string best = "maxLevelCount" + std::to_string(level);
            store.SetInt("Kill", gm->KillsCount);
            store.SetInt(current, gm->KillsCount);
            engine::LogDebug("{} ++++selected level", level);
            const int currentCount = store.ReadInt(current, 0, kCountRange);
            if (currentCount > store.ReadInt(best, 0, kCountRange)) store.SetInt(best, currentCount);
            gm->Invoke(&GameManager::LevelComplete, "LevelComplete", 2);
            activeControl = false;
            brake = true;
            if (body_) body_->drag = 5;
            if (Object* celebration = zone.Child(0)) celebration->SetActive(true);
        }
    }

    if (zone.Tag() == "CheckPoint") {
        zone.SetTag("Untagged");
        gm->prevSavePos = zone.Position().z;
        gm->lastCheckpointZ = gm->prevSavePos;
    }

    if (zone.Name() == "HitTrigger") {
        EnemyActive = true;
        if (!CanHit) return;
        CanHit = false;
        auto* enemy = zone.Root().Get<VX_TrafficCar>();
        if (!enemy) return;
        enemy->Health -= 1;
        if (enemy->Health <= 0) {
            Object& enemyRoot = enemy->GetObject();
            enemyRoot.SetActive(false);
            if (enemy->DummyReplace) {
                Object& dummy = GetWorld().Instantiate(*enemy->DummyReplace, enemyRoot.Position(), engine::Quat::Identity());
                if (auto* falling = dummy.Get<DummyPlayer>()) falling->Fall();
            }
            ++gm->KillsCount;
            engine::LogDebug("Enemy killed total count={}", gm->KillsCount);
            Invoke(&BikeControl::takeDownEnable, "takeDownEnable", 0.1f);
            Invoke(&BikeControl::takeDownDisable, "takeDownDisable", 0.6f);
        }

        if (BikeAnimation* rider = gm->Bike_Animation) {
            const RiderAnimationIds& ids = RiderAnimationIds::Get();
            if (zone.Position().x < GetObject().Position().x) {
                if (rider->animator) rider->animator->SetTrigger(ids.HitLeft);
                rider->DrawWeapon(rider->WeaponLeft);
            } else {
                if (rider->animator) rider->animator->SetTrigger(ids.HitRight);
                rider->DrawWeapon(rider->WeaponRight);
                if (HitSound && gm->PlayerCam)
                    GetWorld().GetAudio().PlayClipAtPoint(*HitSound, gm->PlayerCam->GetObject().Position());
            }
        }
        if (bikeSounds.hitSound) bikeSounds.hitSound->Play();
        Invoke(&BikeControl::enableIK, "enableIK", 2);
        EnemyActive = false;
    }
}

void BikeControl::OnTriggerExit(engine::Collider& other) {
    Object& zone = other.GetObject();
    if (zone.Name() != "HitTrigger") return;
    EnemyActive = false;
    // A beaten enemy's zone goes with it: only a rider riding out of a live zone is struck.
    if (!zone.ActiveInHierarchy()) return;
    const Vec3 bikePosition = GetObject().Position();
    const Vec3 zonePosition = zone.Position();
    if (!(bikePosition.z > zonePosition.z)) return;

    GameManager* gm = GameManager::instance;
    const bool fromRight = zonePosition.x > bikePosition.x;
    const Vec3 push = fromRight ? -Vec3::Right() : Vec3::Right();
    if (auto* enemy = zone.Root().Get<VX_TrafficCar>(); enemy && enemy->rider) {
        const RiderAnimationIds& ids = RiderAnimationIds::Get();
        enemy->rider->SetTrigger(fromRight ? ids.HitLeft : ids.HitRight);
    }
    if (bikeSounds.hitSound) bikeSounds.hitSound->Play();
    if (gm) gm->ShowBloodHUD();

    PlayerHealth = std::clamp(PlayerHealth - kCounterStrikeDamage, 0, 100);
    if (PlayerHealth >= 1) {
        if (body_) {
            body_->AddForce(push * kKnockForce);
            body_->AddTorque(push * kKnockTorque);
        }
        return;
    }
    if (gm) gm->Invoke(&GameManager::LevelFail, "LevelFail", 5);
    if (bikeSetting.bikerMan)
        if (auto* rider = bikeSetting.bikerMan->Get<BikeAnimation>()) rider->DestroyPlayer();
    // After the fall, whose own reason it replaces.
    if (gm) gm->NoteFailure(FailReason::HealthExhausted);
}

void BikeControl::OnCollision(const engine::Collision&) {
    if (bikeSounds.lowCrash) bikeSounds.lowCrash->Play();
}

}  // namespace game
