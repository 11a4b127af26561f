#include <engine/key_names.h>

#include <algorithm>
#include <cstdint>

namespace engine {
namespace {

// SDL 2's names of the keys that are not one character, in lower case as the
// window writes them, with the window's own names in place of "pageup",
// "pagedown", "keypad enter", "ac back" (a phone's back key, written as
// "escape") and the keypad's digits and . + - * /. Kept here rather than asked
// of SDL so that headless builds, which have no SDL, check names the same way;
// tests/engine/key_names_test.cpp compares the list with SDL's.
constexpr std::string_view kNamedKeys[] = {
    "ac bookmarks", "ac forward", "ac home", "ac refresh", "ac search", "ac stop", "again", "alterase", "app1", "app2",
    "application", "audiofastforward", "audiomute", "audionext", "audioplay", "audioprev", "audiorewind", "audiostop",
    "backspace", "brightnessdown", "brightnessup", "calculator", "call", "cancel", "capslock", "clear",
    "clear / again", "computer", "copy", "crsel", "currencysubunit", "currencyunit", "cut", "decimalseparator",
    "delete", "displayswitch", "down", "eject", "end", "endcall", "enter", "escape", "execute", "exsel", "f1", "f2",
    "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "f13", "f14", "f15", "f16", "f17", "f18", "f19",
    "f20", "f21", "f22", "f23", "f24", "find", "help", "home", "insert", "kbdillumdown", "kbdillumtoggle",
    "kbdillumup", "keypad !", "keypad #", "keypad %", "keypad &", "keypad &&", "keypad (", "keypad )", "keypad +/-",
    "keypad ,", "keypad 00", "keypad 000", "keypad :", "keypad <", "keypad =", "keypad = (as400)", "keypad >",
    "keypad @", "keypad ^", "keypad a", "keypad b", "keypad backspace", "keypad binary", "keypad c", "keypad clear",
    "keypad clearentry", "keypad d", "keypad decimal", "keypad e", "keypad f", "keypad hexadecimal", "keypad memadd",
    "keypad memclear", "keypad memdivide", "keypad memmultiply", "keypad memrecall", "keypad memstore",
    "keypad memsubtract", "keypad octal", "keypad space", "keypad tab", "keypad xor", "keypad {", "keypad |",
    "keypad ||", "keypad }", "left", "left alt", "left ctrl", "left gui", "left shift", "mail", "mediaselect", "menu",
    "modeswitch", "mute", "numlock", "oper", "out", "page down", "page up", "paste", "pause", "power", "printscreen",
    "prior", "return", "right", "right alt", "right ctrl", "right gui", "right shift", "scrolllock", "select",
    "separator", "sleep", "softleft", "softright", "space", "stop", "sysreq", "tab", "thousandsseparator", "undo",
    "up", "volumedown", "volumeup", "www", "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]",
    "[+]", "[-]", "[*]", "[/]", "[.]",
};

// SDL 2's game controller buttons, as SDL_GameControllerGetStringForButton names them.
constexpr std::string_view kPadButtons[] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
    "dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad",
};

// A key that types a character is named by that character (SDL's name,
// lower-cased by the window for A … Z); the space bar is "space".
bool IsOneCharacter(std::string_view name) {
    if (name.empty()) return false;
    const auto lead = static_cast<unsigned char>(name[0]);
    if (lead < 0x80) return name.size() == 1 && lead > 0x20 && lead != 0x7f && !(lead >= 'A' && lead <= 'Z');
    // One UTF-8 sequence, shortest form, no surrogate, no C1 control.
    const size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (length == 0 || name.size() != length || lead > 0xf4) return false;
    uint32_t code = lead & (0x7f >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(name[i]);
        if ((next & 0xc0) != 0x80) return false;
        code = code << 6 | (next & 0x3f);
    }
    const uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    return code >= shortest[length] && code >= 0xa0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
}

}  // namespace

bool IsKeyName(std::string_view name) {
    constexpr std::string_view kPad = "pad ";
    if (name.substr(0, kPad.size()) == kPad)
        return std::find(std::begin(kPadButtons), std::end(kPadButtons), name.substr(kPad.size())) !=
               std::end(kPadButtons);
    return IsOneCharacter(name) ||
           std::find(std::begin(kNamedKeys), std::end(kNamedKeys), name) != std::end(kNamedKeys);
}

}  // namespace engine
