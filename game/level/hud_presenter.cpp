#include <game/level/hud_presenter.h>

#include <game/combat/bike_control.h>
#include <game/combat/traffic_car.h>
#include <game/level/game_manager.h>

#include <engine/world.h>

#include <fmt/format.h>

namespace game {

void HudPresenter::BeginLevel(const GameManager& gm) {
    level_ = &gm;
    if (PlayerHealthBar) PlayerHealthBar->SetActive(gm.IsBossLevel);
    if (BossHealthBar) BossHealthBar->SetActive(gm.IsBossLevel);
    if (killTarget) killTarget->SetActive(!gm.IsBossLevel);
    // Level 1 has no riders to count: its goal is the finish.
    if (gm.SelLevel == 1) {
        if (reachLine) reachLine->SetActive(true);
        if (killTarget) killTarget->SetActive(false);
    } else if (reachLine) {
        reachLine->SetActive(false);
    }

    BarLength = StatusBar ? StatusBar->Width() : 0;
    for (size_t i = 0; i < gm.Checkpoints.size() && i < CheckPointImages.size(); ++i) {
        CheckPointImages[i]->GetObject().SetActive(true);
        CheckPointImages[i]->anchoredPosition = {gm.Checkpoints[i]->Position().z / gm.TrackLength * BarLength, 0};
    }
}

void HudPresenter::SetStatusBar() {
    if (!level_ || !bikeImage || !level_->PlayerBike) return;
    bikeImage->anchoredPosition = {level_->PlayerBike->Position().z / level_->TrackLength * BarLength, 0};
}

void HudPresenter::OnFrameStep(float) {
    if (!level_) return;
    const GameManager& gm = *level_;
    SetStatusBar();
    if (NitroFillImage) NitroFillImage->fillAmount = gm.Nitro;

    if (targetText) {
        const int level = gm.SelLevel;
        const int target = level >= 1 && level <= static_cast<int>(gm.LvlTargets.size()) ? gm.LvlTargets[level - 1] : 0;
        char buffer[32];
        auto end = fmt::format_to_n(buffer, sizeof buffer - 1, "{}/{}", gm.KillsCount, target).out;
        *end = '\0';
        // Assign only on change: the same text every frame would still copy.
        if (targetText->text != buffer) targetText->text.assign(buffer);
    }

    if (!gm.IsBossLevel) return;
    if (PlayerHealthFillBar && gm.Bike_Control)
        PlayerHealthFillBar->fillAmount = static_cast<float>(gm.Bike_Control->PlayerHealth) / 100.0f;
    // With no boss alive the bar keeps the health it showed last.
    if (BossHealthFillBar)
        if (const VX_TrafficCar* boss = LiveBoss())
            BossHealthFillBar->fillAmount = static_cast<float>(boss->Health) / boss->DefaultHealth;
}

const VX_TrafficCar* HudPresenter::LiveBoss() {
    engine::World& world = GetWorld();
    if (version_ != world.ComponentsVersion()) {
        // A level holds thousands of components and few vehicles: find them
        // once, and again only when components came or went.
        version_ = world.ComponentsVersion();
        vehicles_.clear();
        const engine::ComponentType* vehicleType = &VX_TrafficCar::StaticType();
        const engine::Scene* scene = GetObject().GetScene();
        for (engine::Component* c : world.LiveComponents())
            if (&c->Type() == vehicleType && !c->IsDestroyed() && c->GetObject().GetScene() == scene)
                vehicles_.push_back(static_cast<const VX_TrafficCar*>(c));
    }
    // The health a boss is placed with is set on a pooled rider, so it is read each frame.
    for (auto it = vehicles_.rbegin(); it != vehicles_.rend(); ++it)
        if ((*it)->IsActiveAndEnabled() && (*it)->DefaultHealth > 0) return *it;
    return nullptr;
}

}  // namespace game
