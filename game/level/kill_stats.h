#pragma once
// A log probe of the stored kill records of one level.

#include <engine/object.h>
#include <engine/ui.h>

namespace game {

/// When it starts, logs currentLevel and that level's best and last kill counts.
class CurrentLevelKillStats : public engine::ComponentOf<CurrentLevelKillStats> {
public:
    static constexpr const char* kTypeName = "CurrentLevelKillStats";
    /// Level whose records are logged (1-based).
    int currentLevel = 1;
    /// Display slot; nothing writes it.
    engine::Text* killCountTxt = nullptr;

    void OnStart() override;
};

}  // namespace game
