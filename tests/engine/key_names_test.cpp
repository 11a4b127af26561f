// Which key names the window writes: what settings.json and scripts may bind.

#include <engine/key_names.h>

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace {

// Covers each shape a known name takes: one character, a word, words parted by a space, a keypad
// key in brackets and a pad button after "pad ".
TEST(KeyNames, TheNamesTheWindowWritesAreKnown) {
    // Escaped entries are the UTF-8 bytes of a single character, so a one-character name may be
    // longer than one byte.
    for (const char* name : {"a", "z", "7", "/", "[", "\xc3\xa9" /* é */, "\xe2\x82\xac" /* € */, "space",
                             "left shift", "escape", "return", "enter", "tab", "page up", "page down", "f13",
                             "keypad 00", "[1]", "[0]", "[+]", "[.]", "pad a", "pad x", "pad start", "pad leftshoulder",
                             "pad touchpad"}) {
        EXPECT_TRUE(engine::IsKeyName(name)) << name;
    }
}

TEST(KeyNames, NamesNoKeyIsWrittenUnderAreUnknown) {
    // Near misses: wrong case, a space too many, two characters, or bytes that are not valid
    // UTF-8, such as "\xc3", a lead byte without its continuation.
    for (const char* name : {"", "notakey", "pad zzz", "pad", "pad ", "pad A", "A", "Space", "LEFT SHIFT", " ", "\t",
                             "a ", " a", "ab", "pageup", "keypad 1", "keypad enter", "ac back", "\x7f", "\xc3",
                             "\xc3\xa9\xc3\xa9", "\xc0\xa1" /* "!" written long */, "\xed\xa0\x80" /* a surrogate */}) {
        EXPECT_FALSE(engine::IsKeyName(name)) << '"' << name << '"';
    }
}

// SDL's own names, so that a name SDL gives a key is never refused, save
// those the window spells its own way.
TEST(KeyNames, EverySdlKeyAndPadButtonNameIsKnownOrSpelledTheWindowsWay) {
    // Written in lower case because the loop below lowers SDL's name before looking it up here.
    const std::set<std::string> respelled{"pageup",   "pagedown", "keypad enter", "ac back",  "keypad 0",
                                          "keypad 1", "keypad 2", "keypad 3",     "keypad 4", "keypad 5",
                                          "keypad 6", "keypad 7", "keypad 8",     "keypad 9", "keypad +",
                                          "keypad -", "keypad *", "keypad /",     "keypad ."};
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        std::string name = SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
        // SDL returns an empty string for a scancode without a name.
        if (name.empty()) continue;
        // std::tolower is undefined for negative values, so bytes above 0x7f go through unsigned
        // char first.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Checks both directions: "keypad 1" is in the set and must be unknown, "left shift" is
        // not and must be known.
        EXPECT_EQ(engine::IsKeyName(name), !respelled.count(name)) << '"' << name << '"';
    }
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
        // Stops the test before a null pointer could reach the string concatenation below.
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(engine::IsKeyName(std::string("pad ") + name)) << name;
    }
}

}  // namespace
