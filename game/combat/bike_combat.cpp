// The rider's side of the player bike: the finish line with its kill target,
// checkpoints, strikes dealt in an enemy's strike zone and taken when passing
// one, and the sound of any collision.

#include <game/combat/bike_control.h>

#include <game/combat/animator.h>
#include <game/combat/bike_animation.h>
#include <game/combat/dummy_player.h>
#include <game/combat/traffic_car.h>

#include <engine/world.h>

#include <algorithm>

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
    if (level && rider_) rider_->StowWeapons();
}

void BikeControl::OnTriggerStay(engine::Collider& other) {
    if (!level) return;
    Object& zone = other.GetObject();

    if (zone.TagId() == finishTag_ && !IsFinishTriggered) {
        IsFinishTriggered = true;
        // The level decides the run; the bike stops at once when it is won.
        const bool won = level->KillTargetMet();
        level->Post({RideEventKind::FinishReached});
        if (won) {
            activeControl = false;
            brake = true;
            if (body_) body_->drag = 5;
            if (Object* celebration = zone.Child(0)) celebration->SetActive(true);
        }
    }

    if (zone.TagId() == checkPointTag_) {
        zone.SetTag("Untagged");
        level->Post({RideEventKind::CheckpointPassed, zone.Position().z});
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
            level->Post({RideEventKind::RiderBeaten});
            Invoke(&BikeControl::takeDownEnable, "takeDownEnable", 0.1f);
            Invoke(&BikeControl::takeDownDisable, "takeDownDisable", 0.6f);
        }

        if (BikeAnimation* rider = rider_) {
            const RiderAnimationIds& ids = RiderAnimationIds::Get();
            if (zone.Position().x < GetObject().Position().x) {
                if (rider->animator) rider->animator->SetTrigger(ids.HitLeft);
                rider->DrawWeapon(rider->WeaponLeft);
            } else {
                if (rider->animator) rider->animator->SetTrigger(ids.HitRight);
                rider->DrawWeapon(rider->WeaponRight);
                if (HitSound && level->Viewer())
                    GetWorld().GetAudio().PlayClipAtPoint(*HitSound, level->Viewer()->Position());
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

    const bool fromRight = zonePosition.x > bikePosition.x;
    const Vec3 push = fromRight ? -Vec3::Right() : Vec3::Right();
    if (auto* enemy = zone.Root().Get<VX_TrafficCar>(); enemy && enemy->rider) {
        const RiderAnimationIds& ids = RiderAnimationIds::Get();
        enemy->rider->SetTrigger(fromRight ? ids.HitLeft : ids.HitRight);
    }
    if (bikeSounds.hitSound) bikeSounds.hitSound->Play();
    if (level) level->Post({RideEventKind::CounterStruck});

    PlayerHealth = std::clamp(PlayerHealth - kCounterStrikeDamage, 0, 100);
    if (PlayerHealth >= 1) {
        if (body_) {
            body_->AddForce(push * kKnockForce);
            body_->AddTorque(push * kKnockTorque);
        }
        return;
    }
    if (rider_) rider_->DestroyPlayer();
    if (level) level->Post({RideEventKind::StruckDown});
}

void BikeControl::OnCollision(const engine::Collision&) {
    if (bikeSounds.lowCrash) bikeSounds.lowCrash->Play();
}

}  // namespace game
