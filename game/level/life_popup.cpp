#include <game/level/life_popup.h>

#include <game/core/seams/reward_video.h>
#include <game/level/game_manager.h>
#include <game/level/level_timer.h>

#include <engine/log.h>
#include <engine/world.h>

namespace game {

void SavePopUp::RegisterOperations(engine::ComponentType& type) { type.Add("Respawn", &SavePopUp::Respawn); }

void SavePopUp::OnFrameStep(float) {
    // A video on screen suspends the game, as the video's own activity does
    // on a phone: the countdown counts only the time the player can see it.
    if (Stop || IsRewardVideoShowing()) return;
    // The pop-up holds game time at 0, so its dt is 0: the countdown runs on
    // real frame time, or a fast display would hurry the player.
    Timer += kStepPerFrame * (GetWorld().GetTime().unscaledDeltaTime / kFrameSeconds);
    if (FillCircle) FillCircle->fillAmount = Timer;
    if (Timer >= 1) {
        if (level) level->Post({RideEventKind::SecondChanceUnused});
        GetWorld().GetTime().timeScale = 1;
    }
}

void SavePopUp::Respawn() {
    engine::LogDebug("Respawn");
    ShowRewardVideoWithCallback(GetObject(), [this](bool rewarded) { OnRewardVideo(rewarded); });
}

void SavePopUp::OnDestroy() { WithdrawRewardVideoRequest(GetObject()); }

void SavePopUp::OnRewardVideo(bool rewarded) {
    if (!rewarded) return;
    if (level) level->Post({RideEventKind::SecondChanceTaken});
    engine::LogDebug("Respawn");
    GetWorld().GetTime().timeScale = 1;
    if (Panel) Panel->SetActive(false);
    Stop = true;
    if (levelTimer && levelTimer->HasExpired()) levelTimer->AddTime(respawnTimeBonus);
}

}  // namespace game
