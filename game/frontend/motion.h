#pragma once
// Interface motion: pages whose elements slide and pop into place each time
// they are shown, buttons that pulse after a pause, elements that breathe,
// and a skin put on a character model. None of them touches game state.

#include <engine/object.h>
#include <engine/render.h>
#include <engine/tween.h>

#include <string>
#include <vector>

namespace game::frontend {

/// Every time its object is switched on, replays the entrance of its lists:
/// drops from above, slides from the left, pops from zero size, rises from
/// below and slides from the right, in a cascade of delays. Each motion lasts 0.5 s.
class Trackstweener : public engine::ComponentOf<Trackstweener> {
public:
    static constexpr const char* kTypeName = "Trackstweener";
    /// Entries of movefrom_obj, fromLeft_obj and fromRight_obj may be null
    /// (a gap in the cascade); scalefrom_obj and fromDown_obj may not.
    std::vector<engine::Object*> movefrom_obj;
    std::vector<engine::Object*> fromLeft_obj;
    std::vector<engine::Object*> scalefrom_obj;
    std::vector<engine::Object*> fromDown_obj;
    std::vector<engine::Object*> fromRight_obj;
    /// Offset of the drop, left slide and rise, world units.
    int val = 500;

    void OnEnable() override;
    /// Puts every element at its rest place at once, so that the next
    /// entrance starts from there and not from wherever this one had got to.
    void OnDisable() override;

private:
    std::vector<int> entrance_;
};

/// Waits, then punches its object's scale in and out for ever, if the object
/// is then at scale (1, 1, 1). Stops when the object is switched off.
class ButtonHighLightScript : public engine::ComponentOf<ButtonHighLightScript> {
public:
    static constexpr const char* kTypeName = "ButtonHighLightScript";
    /// Punch size on each axis.
    float changeAmount = 0.1f;
    /// Half a punch, seconds.
    float totalTime = 0.25f;
    /// Wait before the first punch, seconds of game time.
    float delayTime = 2;

    void OnStart() override;
    void OnDisable() override;

private:
    int pulse_ = 0;
};

/// Scales its object from (_xx, _yy) on x and y back to its own scale, looped.
/// Stops when the object is switched off.
class ScaleObj : public engine::ComponentOf<ScaleObj> {
public:
    static constexpr const char* kTypeName = "ScaleObj";
    float _xx = 0.9f;
    float _yy = 0.9f;
    /// One sweep and the wait before the first, seconds.
    float _time = 1;
    float _delay = 0;
    engine::Ease _easetype = engine::Ease::Linear;
    engine::LoopKind _looptype = engine::LoopKind::PingPong;

    void OnStart() override;
    void OnDisable() override;

private:
    int sweep_ = 0;
    engine::Vec3 restScale_ = engine::Vec3::One();
};

/// Puts texture `charText` on the character renderer `skinMat` when it starts.
class TextureTest : public engine::ComponentOf<TextureTest> {
public:
    static constexpr const char* kTypeName = "TextureTest";
    std::string charText;
    engine::MeshRenderer* skinMat = nullptr;

    void OnStart() override;
};

}  // namespace game::frontend
