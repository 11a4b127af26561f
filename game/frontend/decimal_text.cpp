#include <game/frontend/decimal_text.h>

#include <fmt/format.h>

#include <string_view>

namespace game::frontend {

void SetDecimalText(engine::Text* text, int value) {
    if (!text) return;
    char buffer[16];
    const auto result = fmt::format_to_n(buffer, sizeof buffer, "{}", value);
    const std::string_view digits(buffer, result.size);
    // Comparing first keeps an unchanged balance from being copied every frame.
    if (text->text != digits) text->text.assign(digits);
}

}  // namespace game::frontend
