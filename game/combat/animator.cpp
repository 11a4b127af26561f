/*
 * Keeps one program-wide table of parameter names, where a name's index is its id, and gives each
 * animator arrays indexed by that id. Setters pass through Reserve, which stretches the arrays to
 * the table's current length before the write; getters leave them alone and answer 0 for an id
 * past the end. Entries are only appended, so an id from ParameterId stays valid.
 */
#include <game/combat/animator.h>

#include <cassert>

namespace game {

namespace {
std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

int Animator::ParameterId(std::string_view name) {
    std::vector<std::string>& names = Names();
    // The match is exact, so "speed" and "Speed" get different ids.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    names.emplace_back(name);
    return static_cast<int>(names.size()) - 1;
}

// The reference points into the table, so a later ParameterId call that adds a name can invalidate
// it.
const std::string& Animator::ParameterName(int id) {
    assert(id >= 0 && id < static_cast<int>(Names().size()));
    return Names()[id];
}

void Animator::Reserve(int id) {
    assert(id >= 0 && id < static_cast<int>(Names().size()) && "resolve the name with ParameterId first");
    // Grows once per new parameter, not per call.
    if (id >= static_cast<int>(values_.size())) {
        // Both arrays are resized together, so the one size check covers both. With six names
        // known, id 2 makes each six long.
        values_.resize(Names().size(), 0.0f);
        triggerCounts_.resize(Names().size(), 0);
    }
}

void Animator::SetTrigger(int id) {
    Reserve(id);
    ++triggerCounts_[id];
    lastTrigger_ = id;
}

void Animator::SetFloat(int id, float value) {
    Reserve(id);
    values_[id] = value;
}

void Animator::SetBool(int id, bool value) {
    Reserve(id);
    values_[id] = value ? 1.0f : 0.0f;
}

float Animator::GetFloat(int id) const { return id < static_cast<int>(values_.size()) ? values_[id] : 0.0f; }

bool Animator::GetBool(int id) const { return GetFloat(id) != 0.0f; }

int Animator::TriggerCount(int id) const {
    return id < static_cast<int>(triggerCounts_.size()) ? triggerCounts_[id] : 0;
}

const RiderAnimationIds& RiderAnimationIds::Get() {
    // Braced initialisers run left to right, so in an empty table HitLeft gets 0 and grounded gets
    // 5.
    static const RiderAnimationIds ids{Animator::ParameterId("HitLeft"), Animator::ParameterId("HitRight"),
                                       Animator::ParameterId("Hit"),     Animator::ParameterId("speed"),
                                       Animator::ParameterId("right"),   Animator::ParameterId("grounded")};
    return ids;
}

}  // namespace game
