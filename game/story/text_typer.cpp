#include <game/story/text_typer.h>

#include <engine/log.h>
#include <engine/world.h>

#include <cassert>

namespace game {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One code point from `text` at `i` (advanced past it); U+FFFD for a byte
// that starts no valid sequence, which is then skipped alone.
char32_t DecodeUtf8(const std::string& text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) { ++i; return lead; }
    if ((lead & 0xE0) == 0xC0) { extra = 1; c = lead & 0x1F; least = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; c = lead & 0x0F; least = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; c = lead & 0x07; least = 0x10000; }
    else { ++i; return kReplacement; }
    if (i + extra >= text.size()) { ++i; return kReplacement; }  // cut short by the end
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) { ++i; return kReplacement; }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogate halves and values past U+10FFFF are not characters.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) { ++i; return kReplacement; }
    i += extra + 1;
    return c;
}

}  // namespace

std::u16string ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c = DecodeUtf8(text, i);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    return out;
}

size_t Utf16Length(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        n += (c & 0xF8) == 0xF0 ? 2 : 1;   // four-byte characters take two units
    }
    return n;
}

void TextTyper::OnEnable() {
    if (started_) return;
    started_ = true;
    textComp = GetObject().Get<engine::Text>();
    assert(textComp && "TextTyper needs a Text on its own object");
    if (!textComp) return;
    message = ToUtf16(textComp->text);
    const size_t bytes = textComp->text.size();
    textComp->text.clear();
    // Typing only appends, so the display never reallocates once it has the full size.
    textComp->text.reserve(bytes);
    logsEnd_ = GetObject().Name() == "introText";
    if (message.empty()) return;

    // One frame, then a wait of game time so short that it ends on the frame
    // after: about two frames per unit, and typing halts while the game is paused.
    engine::Sequence typing;
    for (size_t i = 0; i < message.size(); ++i)
        typing.Then([this] { TypeNext(); }).WaitFrame().Wait(1e-9f).Then([this] { AfterUnit(); });
    StartSequence(std::move(typing));
}

void TextTyper::TypeNext() {
    const char16_t unit = message[typed_++];
    std::string& shown = textComp->text;
    if (pendingHigh_) {
        const char16_t high = pendingHigh_;
        pendingHigh_ = 0;
        if (IsLowSurrogate(unit)) {
            AppendUtf8(shown, 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00));
            return;
        }
        AppendUtf8(shown, kReplacement);
    }
    if (IsHighSurrogate(unit)) pendingHigh_ = unit;
    else AppendUtf8(shown, IsLowSurrogate(unit) ? kReplacement : unit);
}

void TextTyper::AfterUnit() {
    if (typingSnd) typingSnd->Play();
    if (logsEnd_ && Utf16Length(textComp->text) + (pendingHigh_ ? 1 : 0) >= message.size()) engine::LogDebug("text over");
}

void TextTyper::OnCloned(const engine::CloneMap& map) {
    typingSnd = map.Remap(typingSnd);
    textComp = nullptr;
    message.clear();
    started_ = false;
    typed_ = 0;
    pendingHigh_ = 0;
}

}  // namespace game
