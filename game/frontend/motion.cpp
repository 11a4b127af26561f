/*
 * Starts tweens on interface elements and keeps their ids, so that switching an object off can end
 * its motion cleanly. The page entrance is replayed at each enabling and, on disabling, is run to
 * its end at once. The pulse and the scaling loop are cancelled instead, which can leave a scale
 * midway, so they put the resting scale back themselves. There an id of 0 means that nothing is
 * running.
 */
#include <game/frontend/motion.h>

#include <engine/log.h>
#include <engine/world.h>

#include <cassert>

namespace game::frontend {

namespace {
constexpr float kEntranceSeconds = 0.5f;
// The slide from the right has its own distance and does not follow `val`.
constexpr float kRightSlide = 1000;
constexpr engine::Ease kDefaultEase = engine::Ease::OutExpo;

engine::TweenDef EntranceTween(float delay, engine::Ease ease) {
    engine::TweenDef def;
    def.duration = kEntranceSeconds;
    def.delay = delay;
    def.ease = ease;
    return def;
}

// Move-from starts from a world position; the tween moves local positions.
engine::Vec3 ToLocal(const engine::Object& o, engine::Vec3 world) {
    return o.Parent() ? o.Parent()->InverseTransformPoint(world) : world;
}

// The offset is in world units and is added to the current position, which is also where the
// motion ends; the object must therefore be at rest when this is called.
int MoveInFrom(engine::Tweens& tweens, engine::Object& o, engine::Vec3 offset, float delay, engine::Ease ease) {
    return tweens.MoveFrom(o, ToLocal(o, o.Position() + offset), EntranceTween(delay, ease));
}
}  // namespace

void Trackstweener::OnEnable() {
    engine::Tweens& tweens = GetWorld().GetTweens();
    entrance_.clear();
    const float offset = static_cast<float>(val);
    // An empty slot still advances the delay, leaving a gap in the cascade.
    float delay = 0.1f;
    for (engine::Object* o : movefrom_obj) {
        if (o) entrance_.push_back(MoveInFrom(tweens, *o, {0, offset, 0}, delay, kDefaultEase));
        delay += 0.1f;
    }
    // The delay carries on from the drops: three drop entries take 0.1, 0.2 and 0.3 s, so the
    // first left slide waits 0.4 s.
    for (engine::Object* o : fromLeft_obj) {
        if (o) entrance_.push_back(MoveInFrom(tweens, *o, {-offset, 0, 0}, delay, kDefaultEase));
        delay += 0.1f;
    }
    // From here each list sets its own starting delay, so pops, rises and right slides overlap the
    // earlier ones whatever their lengths.
    delay = 0.3f;
    for (engine::Object* o : scalefrom_obj) {
        assert(o && "pop-up entries must not be empty");
        // OutBack overshoots the full size a little before settling, which gives the pop.
        entrance_.push_back(tweens.ScaleFrom(*o, engine::Vec3::Zero(), EntranceTween(delay, engine::Ease::OutBack)));
        delay += 0.1f;
    }
    delay = 0;
    for (engine::Object* o : fromDown_obj) {
        assert(o && "rise entries must not be empty");
        const engine::Vec3 p = o->LocalPosition();
        engine::LogDebug("{} :a: ({:.1f}, {:.1f}, {:.1f})", o->Name(), p.x, p.y, p.z);
        entrance_.push_back(MoveInFrom(tweens, *o, {0, -offset, 0}, delay, engine::Ease::OutSine));
        delay += 0.1f;
    }
    delay = 0.5f;
    for (engine::Object* o : fromRight_obj) {
        if (o) entrance_.push_back(MoveInFrom(tweens, *o, {kRightSlide, 0, 0}, delay, kDefaultEase));
        delay += 0.2f;
    }
}

// A hidden page must not go on moving: its elements come to rest now, so the
// next showing measures its motions from their rest places, not mid-flight ones.
void Trackstweener::OnDisable() {
    engine::Tweens& tweens = GetWorld().GetTweens();
    // Ids stay in the list after a motion ends by itself, so this also passes ids of motions
    // already over.
    for (int id : entrance_) tweens.Finish(id);
    entrance_.clear();
}

void ButtonHighLightScript::OnStart() {
    StartSequence(engine::Sequence().Wait(delayTime).Then([this] {
        engine::Object& o = GetObject();
        // A button that is already scaled (popping in, say) is left alone.
        if (o.LocalScale() != engine::Vec3::One()) return;
        engine::TweenDef def;
        // `totalTime` is half a punch, so the default 0.25 gives a cycle of 0.5 s.
        def.duration = 2 * totalTime;
        def.ease = kDefaultEase;
        def.loop = engine::LoopKind::Restart;
        def.loops = -1;
        pulse_ = GetWorld().GetTweens().PunchScale(o, {changeAmount, changeAmount, changeAmount}, def);
    }));
}

void ButtonHighLightScript::OnDisable() {
    // Still 0 when the object goes off during the wait or was skipped for its scale; that scale is
    // then not overwritten.
    if (!pulse_) return;
    GetWorld().GetTweens().Cancel(pulse_);
    pulse_ = 0;
    // One is the right resting scale because the pulse starts only from it.
    GetObject().SetLocalScale(engine::Vec3::One());
}

void ScaleObj::OnStart() {
    engine::Object& o = GetObject();
    // Saved before the tween starts, since ScaleFrom changes the scale.
    restScale_ = o.LocalScale();
    engine::TweenDef def;
    def.duration = _time;
    def.delay = _delay;
    def.ease = _easetype;
    def.loop = _looptype;
    def.loops = _looptype == engine::LoopKind::None ? 0 : -1;
    // After a sweep that ends by itself, OnDisable finds 0 and leaves the scale alone.
    def.onComplete = [this] { sweep_ = 0; };
    sweep_ = GetWorld().GetTweens().ScaleFrom(o, {_xx, _yy, restScale_.z}, def);
}

void ScaleObj::OnDisable() {
    if (!sweep_) return;
    GetWorld().GetTweens().Cancel(sweep_);
    sweep_ = 0;
    GetObject().SetLocalScale(restScale_);
}

void TextureTest::OnStart() {
    if (skinMat) skinMat->texture = charText;
}

}  // namespace game::frontend
