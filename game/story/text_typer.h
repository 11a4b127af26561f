#pragma once
// Types a text display's own text out, one 16-bit text unit after another,
// about two frames per unit, with an optional typing sound after each.

#include <engine/audio.h>
#include <engine/object.h>
#include <engine/ui.h>

#include <string>

namespace game {

/// On an object with a Text. The first time the object is shown it takes the
/// text the display holds, empties the display and types the text back in.
/// Hiding the object stops the typing for good: the display keeps what was
/// typed, and showing the object again neither resumes nor restarts it.
class TextTyper : public engine::ComponentOf<TextTyper> {
public:
    static constexpr const char* kTypeName = "TextTyper";

    /// Played from the start after each typed unit; optional (scene).
    engine::AudioSource* typingSnd = nullptr;
    /// The whole text in 16-bit units, taken from the display when typing starts.
    std::u16string message;
    /// The text display on the same object, found when typing starts.
    engine::Text* textComp = nullptr;

    /// True once typing has started (the object has been shown).
    bool HasStarted() const { return started_; }
    /// True once every unit of `message` has been typed into the display.
    bool IsComplete() const { return started_ && typed_ >= message.size(); }
    /// Units of `message` typed so far.
    size_t TypedCount() const { return typed_; }

    void OnEnable() override;
    /// A copy has not typed yet: it starts afresh when its own object is shown.
    void OnCloned(const engine::CloneMap& map) override;

private:
    void TypeNext();
    void AfterUnit();

    bool started_ = false;
    size_t typed_ = 0;
    /// First half of a character beyond 16 bits, waiting for its second unit:
    /// the display's UTF-8 text can only hold the whole character.
    char16_t pendingHigh_ = 0;
    bool logsEnd_ = false;
};

/// `text` (UTF-8) as 16-bit units; a byte that does not decode becomes U+FFFD.
std::u16string ToUtf16(const std::string& text);
/// Number of 16-bit units of `text` (UTF-8), without building them.
size_t Utf16Length(const std::string& text);

}  // namespace game
