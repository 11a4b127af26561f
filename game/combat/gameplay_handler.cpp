/*
 * Opens a level in silence and then lets its sound rise. Creation mutes the master volume, starts
 * one looping soundtrack clip under the holder and reads the stored choices; OnStart switches the
 * canvases and schedules StartGame. OnFrameStep afterwards raises the muted volume, so the clip
 * that is already playing fades in.
 */
#include <game/combat/gameplay_handler.h>

#include <game/combat/traffic_car.h>

#include <engine/audio.h>
#include <engine/store.h>
#include <engine/world.h>

namespace game {

void VX_GamePlayHandler::RegisterOperations(engine::ComponentType& type) {
    type.Add("StartGame", &VX_GamePlayHandler::StartGame);
}

void VX_GamePlayHandler::OnCreate() {
    _instance = this;
    engine::World& world = GetWorld();
    world.GetTime().timeScale = 1;
    world.GetAudio().masterVolume = 0;

    const std::vector<std::string>& clips = VX_TarvoProperties::Get().gameplayClips;
    if (!clips.empty()) {
        // Both ends of the draw are inclusive, hence size() - 1; the emptiness test keeps the
        // range from becoming 0 … -1.
        const std::string& name = clips[TrafficRandomInt(0, static_cast<int>(clips.size()) - 1)];
        engine::Object& holder = world.CreateObject("GamePlay Soundtrack", &GetObject());
        auto& source = holder.Add<engine::AudioSource>();
        source.clip = &world.GetAudio().Clip(name);
        source.loop = true;
        source.volume = kSoundtrackVolume;
        source.Play();
    }

    engine::Store& store = world.GetStore();
    selectedCarIndex = store.ReadInt("SelectedPlayerCarIndex");
    selectedModeIndex = store.ReadInt("SelectedModeIndex");
    totalPlayedCount = store.ReadInt("TotalPlayedCount");
    // A stored number outside 0 … 3 names no Mode, so the scene's mode stays, while
    // selectedModeIndex keeps the raw number.
    if (selectedModeIndex >= 0 && selectedModeIndex <= 3) mode = static_cast<Mode>(selectedModeIndex);
}

void VX_GamePlayHandler::OnStart() {
    if (gameplayCanvas) gameplayCanvas->SetActive(true);
    if (gameoverCanvas) gameoverCanvas->SetActive(false);
    Invoke(&VX_GamePlayHandler::StartGame, "StartGame", 4);
}

void VX_GamePlayHandler::StartGame() { gameStarted = true; }

void VX_GamePlayHandler::OnSceneLoaded() {
    engine::World& world = GetWorld();
    world.GetTime().timeScale = 1;
    world.GetAudio().pause = false;
}

void VX_GamePlayHandler::OnFrameStep(float dt) {
    engine::World& world = GetWorld();
    // A reference, so the assignment below changes the audio system's own volume, by at most dt a
    // frame: about one second from 0 to 1.
    float& volume = world.GetAudio().masterVolume;
    if (volume < 1 && !paused && world.GetTime().timeSinceLevelLoad > kSilentSeconds)
        volume = engine::MoveTowards(volume, 1, dt);
}

void VX_GamePlayHandler::OnDestroy() {
    // A holder created later may have taken over _instance, which must then survive this one's
    // end.
    if (_instance == this) _instance = nullptr;
}

}  // namespace game
