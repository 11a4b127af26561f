#pragma once
// Coin balances and counters written into interface texts.

#include <engine/ui.h>

namespace game::frontend {

/// Writes `value` in decimal into `text` when it differs from what is shown;
/// does nothing when `text` is null. Allocates nothing, so pages may call it every frame.
void SetDecimalText(engine::Text* text, int value);

}  // namespace game::frontend
