#pragma once
// Rider animation state as data. The engine plays no animations: riders set
// named triggers, floats and bools here, and whatever shows the rider (the
// renderer, a test) reads them back. Names are resolved to ids once.

#include <engine/object.h>

#include <string>
#include <string_view>
#include <vector>

namespace game {

/// On the rider's body; switched off (SetEnabled) while the rider lies as a ragdoll.
class Animator : public engine::ComponentOf<Animator> {
public:
    static constexpr const char* kTypeName = "Animator";

    /// Id of the trigger or parameter named `name`, created on first use and
    /// the same in every animator; resolve it once, not per frame.
    static int ParameterId(std::string_view name);
    /// Name of parameter `id`, for logs and tests.
    static const std::string& ParameterName(int id);

    /// Fires trigger `id` (counted, and remembered as the last one).
    void SetTrigger(int id);
    /// Sets parameter `id`; `id` comes from ParameterId.
    void SetFloat(int id, float value);
    void SetBool(int id, bool value);
    /// 0 / false for a parameter never set.
    float GetFloat(int id) const;
    bool GetBool(int id) const;

    /// The trigger set last, -1 before any.
    int LastTrigger() const { return lastTrigger_; }
    /// How many times trigger `id` has been set.
    int TriggerCount(int id) const;

private:
    void Reserve(int id);
    std::vector<float> values_;      // by id; bools as 0 / 1
    std::vector<int> triggerCounts_;  // by id
    int lastTrigger_ = -1;
};

/// Ids of the rider animation names the game uses, resolved once.
struct RiderAnimationIds {
    /// Triggers of the strikes; "speed" and "right" floats, "grounded" a bool.
    int HitLeft, HitRight, Hit, speed, right, grounded;
    /// The ids, resolved on first use; valid for the whole run.
    static const RiderAnimationIds& Get();
};

}  // namespace game
