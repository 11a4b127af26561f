#pragma once
// The per-level record of finish and checkpoints, and the loading scene's bar.

#include <engine/object.h>
#include <engine/ui.h>

#include <string>
#include <vector>

namespace game {

/// One on each level object; values from the scene, no behaviour.
class LevelData : public engine::ComponentOf<LevelData> {
public:
    static constexpr const char* kTypeName = "LevelData";
    engine::Object* FinishObject = nullptr;
    std::vector<engine::Object*> checkPoints;
};

/// Fills a 2 s bar, then opens the scene named by LevelToLoad; the medium
/// banner shows meanwhile.
class Loading : public engine::ComponentOf<Loading> {
public:
    static constexpr const char* kTypeName = "Loading";
    /// Scene opened when the bar is full.
    static inline std::string LevelToLoad = "Menu";
    engine::Image* FillImage = nullptr;
    float DummyStatus = 0;
    bool loading = false;

    void OnStart() override;
    void OnFrameStep(float dt) override;
};

}  // namespace game
