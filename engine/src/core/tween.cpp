/*
 * Animates positions and scales over time. The starting methods append a record with the start
 * value, the target and a copy of the settings, and return a rising id; Update advances the
 * records, writes eased values into their objects and erases the finished ones at the end. Cancel,
 * CancelAll and Finish mark records done without erasing them, so a completion call can use them
 * while Update walks the list. Records hold bare object pointers, so Forget has to run before an
 * object is freed.
 */
#include <engine/tween.h>

#include <algorithm>
#include <cmath>

namespace engine {

struct Tweens::Tween {
    enum Kind { Move, Scale, Punch, Wait } kind;
    int id;
    Object* object;
    // For Punch, `to` is the amplitude added to `from`, not an end value.
    Vec3 from, to;
    TweenDef def;
    float elapsed = 0;  // seconds since the delay ended (negative while delayed)
    // Repeats left after the current run. Update never lowers a negative count, so a looping tween
    // with one repeats without end.
    int runsLeft;
    int run = 0;  // completed runs, for ping-pong direction
    bool done = false;
};

Tweens::Tweens() = default;
Tweens::~Tweens() = default;

float Tweens::Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: { float u = t - 1; return u * u * u + 1; }
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        // 2^-10 is about 0.001, so without the special case the curve would stop at 0.999.
        case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        // Overshoots before settling: t = 0.5 gives 1 - 0.338 + 0.425, about 1.088.
        case Ease::OutBack: { const float c1 = 1.70158f, c3 = c1 + 1; float u = t - 1; return 1 + c3 * u * u * u + c1 * u * u; }
        case Ease::InBack: { const float c1 = 1.70158f, c3 = c1 + 1; return c3 * t * t * t - c1 * t * t; }
        case Ease::OutElastic:
            // The formula gives about 1.0005 at t = 1, so the end points are returned exactly.
            if (t == 0 || t == 1) return t;
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::OutBounce: {
            const float n1 = 7.5625f, d1 = 2.75f;
            if (t < 1 / d1) return n1 * t * t;
            // Shifts t to the lowest point of this arc: 0.5 becomes about -0.045 and yields 0.016
            // + 0.75 = 0.766.
            if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
            if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
    }
    return t;
}

int Tweens::MoveTo(Object& object, Vec3 to, const TweenDef& def) {
    // Starting at -delay makes Update pass over the tween until the delay has been used up.
    tweens_.push_back({Tween::Move, nextId_, &object, object.LocalPosition(), to, def, -def.delay, def.loops});
    return nextId_++;
}

int Tweens::MoveFrom(Object& object, Vec3 from, const TweenDef& def) {
    Vec3 to = object.LocalPosition();
    // The object jumps to its start position now, even with a delay, because Update writes nothing
    // while elapsed is negative.
    object.SetLocalPosition(from);
    tweens_.push_back({Tween::Move, nextId_, &object, from, to, def, -def.delay, def.loops});
    return nextId_++;
}

int Tweens::ScaleTo(Object& object, Vec3 to, const TweenDef& def) {
    tweens_.push_back({Tween::Scale, nextId_, &object, object.LocalScale(), to, def, -def.delay, def.loops});
    return nextId_++;
}

int Tweens::ScaleFrom(Object& object, Vec3 from, const TweenDef& def) {
    Vec3 to = object.LocalScale();
    object.SetLocalScale(from);
    tweens_.push_back({Tween::Scale, nextId_, &object, from, to, def, -def.delay, def.loops});
    return nextId_++;
}

int Tweens::PunchScale(Object& object, Vec3 punch, const TweenDef& def) {
    tweens_.push_back({Tween::Punch, nextId_, &object, object.LocalScale(), punch, def, -def.delay, def.loops});
    return nextId_++;
}

int Tweens::Delay(Object& owner, const TweenDef& def) {
    // Loops are set to 0, so the wait ends after one run whatever the settings say.
    tweens_.push_back({Tween::Wait, nextId_, &owner, {}, {}, def, -def.delay, 0});
    return nextId_++;
}

void Tweens::Cancel(int id) {
    for (Tween& t : tweens_)
        if (t.id == id) t.done = true;
}

// Jumps to the resting value and drops the remaining loops; onComplete is not called.
void Tweens::Finish(int id) {
    for (Tween& t : tweens_) {
        if (t.id != id || t.done) continue;
        switch (t.kind) {
            case Tween::Move: t.object->SetLocalPosition(t.to); break;
            case Tween::Scale: t.object->SetLocalScale(t.to); break;
            case Tween::Punch: t.object->SetLocalScale(t.from); break;
            case Tween::Wait: break;
        }
        t.done = true;
    }
}

void Tweens::CancelAll(const Object& object) {
    for (Tween& t : tweens_)
        if (t.object == &object) t.done = true;
}

bool Tweens::IsTweening(const Object& object) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return !t.done && t.object == &object; });
}

int Tweens::ActiveCount() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.done; }));
}

void Tweens::Forget(const Object& object) { std::erase_if(tweens_, [&](const Tween& t) { return t.object == &object; }); }

void Tweens::Update(float dt, float unscaledDt) {
    // Completion calls may start new tweens; step only those that existed before.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        if (tweens_[i].done) continue;
        Tween& t = tweens_[i];
        t.elapsed += t.def.unscaledTime ? unscaledDt : dt;
        if (t.elapsed < 0) continue;
        // The floor avoids a division by zero and lets a zero-length tween end almost at once.
        float duration = std::max(t.def.duration, 1e-6f);
        float phase = std::min(t.elapsed / duration, 1.0f);
        bool reversed = false;
        if (t.def.loop == LoopKind::PingPong && t.run % 2 == 1) reversed = true;
        // An odd ping-pong run retraces the same curve backwards: phase 0.25 is evaluated at 0.75.
        float k = Evaluate(t.def.ease, reversed ? 1 - phase : phase);
        switch (t.kind) {
            case Tween::Move: t.object->SetLocalPosition(t.from + (t.to - t.from) * k); break;
            case Tween::Scale: t.object->SetLocalScale(t.from + (t.to - t.from) * k); break;
            case Tween::Punch: {
                // A damped oscillation around the starting scale that ends at rest.
                float wave = std::sin(phase * kPi * 4) * (1 - phase);
                // At phase 0.125 the sine peaks and 0.875 of the punch is added; at 0.25 the scale
                // is back at its start.
                t.object->SetLocalScale(t.from + t.to * wave);
                break;
            }
            case Tween::Wait: break;
        }
        if (phase < 1) continue;
        if (t.def.loop != LoopKind::None && t.runsLeft != 0) {
            if (t.runsLeft > 0) --t.runsLeft;
            ++t.run;
            // Carries the excess into the next run: 1.1 seconds into a 1 second run leaves 0.1.
            t.elapsed -= duration;
            continue;
        }
        if (t.kind == Tween::Punch) t.object->SetLocalScale(t.from);
        t.done = true;
        if (t.def.onComplete) {
            // The callback may start tweens and reallocate the vector, so it runs from a local
            // copy and `t` is not used afterwards.
            auto fn = t.def.onComplete;
            fn();
        }
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.done; });
}

}  // namespace engine
