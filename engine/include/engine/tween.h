#pragma once
// Tweens: move, scale and punch objects over game time with delay, ease,
// loops and a completion call. Stepped by the World after the frame steps.

#include <engine/object.h>

#include <functional>
#include <vector>

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine,
                  InOutSine, OutExpo, OutBack, InBack, OutElastic, OutBounce };
enum class LoopKind { None, Restart, PingPong };

struct TweenDef {
    float duration = 1;  ///< seconds of game time
    float delay = 0;     ///< seconds before it starts
    Ease ease = Ease::OutQuad;
    LoopKind loop = LoopKind::None;
    int loops = 0;       ///< 0 = once, -1 = forever, n = n extra runs
    bool unscaledTime = false;
    std::function<void()> onComplete;
};

class Tweens {
public:
    Tweens();
    ~Tweens();
    /// Moves `object`'s local position to `to`; returns the tween's id.
    int MoveTo(Object& object, Vec3 to, const TweenDef& def);
    /// Moves from `from` to the current local position.
    int MoveFrom(Object& object, Vec3 from, const TweenDef& def);
    int ScaleTo(Object& object, Vec3 to, const TweenDef& def);
    int ScaleFrom(Object& object, Vec3 from, const TweenDef& def);
    /// Overshoots the scale by `punch` and springs back to the starting scale.
    int PunchScale(Object& object, Vec3 punch, const TweenDef& def);
    /// Runs onComplete after def.delay + def.duration.
    int Delay(Object& owner, const TweenDef& def);
    void Cancel(int id);
    /// Ends tween `id` at once with its object at rest: at the target of a move
    /// or scale, at the starting scale of a punch. No completion call; an id
    /// that has ended already (or whose object was destroyed) is ignored.
    void Finish(int id);
    void CancelAll(const Object& object);
    bool IsTweening(const Object& object) const;
    int ActiveCount() const;

    /// Steps every tween; called from the World's frame.
    void Update(float dt, float unscaledDt);
    /// Drops the tweens of a destroyed object.
    void Forget(const Object& object);

    /// Ease curve value for t in [0, 1].
    static float Evaluate(Ease ease, float t);

private:
    struct Tween;
    std::vector<Tween> tweens_;
    int nextId_ = 1;
};

}  // namespace engine
