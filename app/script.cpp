/*
 * Turns script text into a list of steps in time order whose names are already resolved, or into a
 * single message about the first problem. LoadScriptFile reads the bytes under a size limit and
 * hands them to ParseScript, which cuts lines and gives each meaningful one to ParseLine. That
 * checks the time, finds the action in a table and lets its parser fill the step. Parsers report
 * through their returned string, empty meaning success, and ParseScript puts the file and line in
 * front of it. While parsing, words are views into the caller's text, so whatever a step keeps is
 * copied or resolved to an id or pointer.
 */
#include "script.h"

#include <engine/input.h>
#include <engine/key_names.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

namespace app {
namespace {

// Real scripts are a few hundred lines; anything bigger is the wrong file.
constexpr size_t kMaxScriptBytes = 1024 * 1024;

// Carriage return counts as a blank so that lines ending in CR LF lose it in Trim. Newline is
// absent because ParseScript has already cut the text at newlines.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The words are views into `s` and live only as long as its text. A run of blanks is one
// separator, so no empty word comes out.
std::vector<std::string_view> SplitWords(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !IsBlank(s[i])) ++i;
        // Nothing is left between the two loops when `s` ends in blanks; without this test that
        // would add an empty last word.
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

/// Text after the first word of `s`, trimmed.
std::string_view AfterFirstWord(std::string_view s) {
    // Leading blanks must go first, or the scan would stop at once and return the whole text as
    // the rest. Blanks inside the rest survive: "press Play  Again" gives "Play  Again". A single
    // word gives an empty view.
    s = Trim(s);
    size_t i = 0;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    return Trim(s.substr(i));
}

/// Text before the last word of `s`, trimmed.
std::string_view BeforeLastWord(std::string_view s) {
    s = Trim(s);
    // Scans back from the end, so a name of several words stays whole: "some name down" gives
    // "some name". With a single word `i` reaches 0 and the result is empty.
    size_t i = s.size();
    while (i > 0 && !IsBlank(s[i - 1])) --i;
    return Trim(s.substr(0, i));
}

// Numbers are plain decimals as a person writes them ("-12", "0.25"): an
// optional minus, digits, and for a fraction a point with digits after it. No
// plus, exponent, "inf", "nan" or hex, and at most kMaxNumberLength characters,
// so a script never carries a value nobody could read.
constexpr size_t kMaxNumberLength = 24;
constexpr double kMaxSeconds = 86400;
constexpr double kMaxFloatArgument = 1e6;

/// A decimal of any length: the shape alone.
bool IsDecimalShape(std::string_view text, bool fraction) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    const size_t digitsStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    // At least one digit must come before any point, which refuses "", "-" and ".5".
    if (i == digitsStart) return false;
    if (i == text.size()) return true;
    if (!fraction || text[i] != '.') return false;
    const size_t fractionStart = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    // Refuses "5." for having no digit after the point, and "1.2.3" because the scan stops at the
    // second point before the end.
    return i > fractionStart && i == text.size();
}

// The length counts the minus and the point as well as the digits.
bool IsDecimal(std::string_view text, bool fraction) {
    return text.size() <= kMaxNumberLength && IsDecimalShape(text, fraction);
}

/// The problem with `text` when it is a decimal longer than kMaxNumberLength,
/// `what` naming what was wanted ("tilt takes a number"), so that such a
/// number is refused for its length rather than its form; empty otherwise.
std::string TooLong(std::string_view what, std::string_view text, bool fraction = true) {
    // Malformed text yields no message here even when it is long, so the caller goes on to its own
    // message about the form.
    if (text.size() <= kMaxNumberLength || !IsDecimalShape(text, fraction)) return {};
    return fmt::format("{} of at most {} characters, got \"{}\" ({} characters)", what, kMaxNumberLength, text,
                       text.size());
}

// from_chars reports a value beyond an int as out of range, never wrapping it.
bool ParseWhole(std::string_view text, int& out) {
    // "2147483648" has the right shape but does not fit a 32-bit int, so from_chars returns an
    // error and the result is false.
    if (!IsDecimal(text, false)) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseDecimal(std::string_view text, double& out) {
    // The shape is checked first because from_chars for a double would also take "inf", "nan" and
    // "1e5".
    if (!IsDecimal(text, true)) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

/// A decimal within ±kMaxFloatArgument.
bool ParseFinite(std::string_view text, float& out) {
    double value = 0;
    // The range is tested on the double, before it is narrowed, and `out` is left untouched on
    // failure.
    if (!ParseDecimal(text, value) || std::abs(value) > kMaxFloatArgument) return false;
    out = static_cast<float>(value);
    return true;
}

bool ParseUnitValue(std::string_view text, float& out) {
    // `out` may already hold an out-of-range value when this returns false: "2" passes ParseFinite
    // and then fails here. Callers must use it only on success.
    return ParseFinite(text, out) && out >= -1 && out <= 1;
}

/// The text after an action's name, as its parser sees it.
struct ActionText {
    std::string_view rest;                ///< trimmed
    std::vector<std::string_view> words;  ///< `rest` split at blanks
};

/// Fills `out` from `text`; returns the problem, or an empty string.
using ActionParser = std::string (*)(const ActionText& text, engine::Input& input, Action& out);

std::string ParseCall(const ActionText& text, engine::Input&, Action& out) {
    if (text.words.empty()) return "call needs <Component>.<operation>";
    std::string_view target = text.words[0];
    // The first dot splits the target, so "A.b.c" means operation "b.c" of type "A".
    size_t dot = target.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == target.size())
        return fmt::format("call needs <Component>.<operation>, got \"{}\"", target);
    std::string_view typeName = target.substr(0, dot);
    std::string_view opName = target.substr(dot + 1);
    // The step keeps these pointers rather than the names, so the registered type and its
    // operation must outlive the script.
    const engine::ComponentType* type = engine::TypeRegistry::Get().Find(typeName);
    if (!type) return fmt::format("unknown component type \"{}\"", typeName);
    const engine::Operation* op = type->Find(opName);
    if (!op) return fmt::format("component type {} has no operation \"{}\"", typeName, opName);

    CallAction call{type, op, {}};
    // The argument is the raw rest of the line, not the second word: a text keeps its inner
    // blanks, and "1 2" fails as a number instead of losing its second half.
    std::string_view arg = AfterFirstWord(text.rest);
    auto bad = [&](std::string_view wanted) {
        return arg.empty() ? fmt::format("{} takes {}, got nothing", target, wanted)
                           : fmt::format("{} takes {}, got \"{}\"", target, wanted, arg);
    };
    // Each case assigns a value of exactly the operation's kind, so playing the step needs no
    // conversion or further check.
    switch (op->arg) {
        case engine::ArgKind::None:
            if (!arg.empty()) return fmt::format("{} takes no argument, got \"{}\"", target, arg);
            break;
        case engine::ArgKind::Bool:
            if (arg == "true") call.arg = true;
            else if (arg == "false") call.arg = false;
            else return bad("a bool (true or false)");
            break;
        case engine::ArgKind::Int: {
            int value = 0;
            // Must come before ParseWhole, which also refuses an overlong number but would lead to
            // the message about its form.
            if (std::string tooLong = TooLong(fmt::format("{} takes an int", target), arg, false); !tooLong.empty())
                return tooLong;
            if (!ParseWhole(arg, value)) return bad("an int");
            call.arg = value;
            break;
        }
        case engine::ArgKind::Float: {
            float value = 0;
            if (std::string tooLong = TooLong(fmt::format("{} takes a float", target), arg); !tooLong.empty())
                return tooLong;
            if (!ParseFinite(arg, value)) {
                double any = 0;
                // Parsing again without the limit tells the two failures apart: "2000000" is a
                // good decimal and gets the message about the range, "abc" the one about the form.
                return ParseDecimal(arg, any) ? bad(fmt::format("a float within ±{}", kMaxFloatArgument)) : bad("a float");
            }
            call.arg = value;
            break;
        }
        case engine::ArgKind::Text:
            if (arg.empty()) return bad("a text");
            // Copied, since `arg` points into the script text, which LoadScriptFile drops when it
            // returns.
            call.arg = std::string(arg);
            break;
    }
    out = std::move(call);
    return {};
}

std::string ParseTilt(const ActionText& text, engine::Input&, Action& out) {
    float x = 0;
    // Several words never count as too long, because a blank breaks the decimal shape; they fall
    // to the check of the word count below.
    if (std::string tooLong = TooLong("tilt takes a number", text.rest); !tooLong.empty()) return tooLong;
    if (text.words.size() != 1 || !ParseUnitValue(text.words[0], x))
        return fmt::format("tilt takes one number from -1 to 1, got \"{}\"", text.rest);
    out = TiltAction{x};
    return {};
}

// The axes the game reads; an axis of any other name would move nothing.
constexpr std::string_view kAxes[] = {"Horizontal", "Vertical", "Steer"};

std::string ParseAxis(const ActionText& text, engine::Input& input, Action& out) {
    float value = 0;
    // back() on an empty list is undefined, so a bare "axis" is given an empty number and refused
    // by the size test.
    const std::string_view number = text.words.empty() ? std::string_view() : text.words.back();
    if (std::string tooLong = TooLong("axis takes a number", number); !tooLong.empty()) return tooLong;
    if (text.words.size() < 2 || !ParseUnitValue(text.words.back(), value))
        return fmt::format("axis takes a name and a number from -1 to 1, got \"{}\"", text.rest);
    // Everything before the number is the name, so "Steer Left 1" is reported as unknown axis
    // "Steer Left".
    const std::string_view name = BeforeLastWord(text.rest);
    if (std::find(std::begin(kAxes), std::end(kAxes), name) == std::end(kAxes))
        return fmt::format("unknown axis \"{}\" (known: {})", name, fmt::join(kAxes, ", "));
    out = AxisAction{input.AxisId(name), value};
    return {};
}

std::string ParseKey(const ActionText& text, engine::Input& input, Action& out) {
    std::string_view state = text.words.empty() ? std::string_view() : text.words.back();
    // Two words are required because in "key up" the last word is a valid state but no name is
    // left.
    if (text.words.size() < 2 || (state != "down" && state != "up"))
        return fmt::format("key takes a name and down or up, got \"{}\"", text.rest);
    const std::string_view name = BeforeLastWord(text.rest);
    if (!engine::IsKeyName(name)) return fmt::format("unknown key \"{}\"", name);
    out = KeyAction{input.KeyId(name), state == "down"};
    return {};
}

std::string ParseExpect(const ActionText& text, engine::Input&, Action& out) {
    std::string_view what = text.words.empty() ? std::string_view() : text.words[0];
    if (what == "active" || what == "hidden") {
        // An object name may hold blanks, as a pressed button's may.
        if (text.words.size() < 2) return fmt::format("expect {} takes an object name, got nothing", what);
        out = ExpectActiveAction{std::string(AfterFirstWord(text.rest)), what == "active"};
        return {};
    }
    // "expect scene" without a name also ends here, with the general message.
    if (text.words.size() < 2 || what != "scene")
        return fmt::format("expect takes \"scene <name>\", \"active <name>\" or \"hidden <name>\", got \"{}\"",
                           text.rest);
    out = ExpectSceneAction{std::string(AfterFirstWord(text.rest))};
    return {};
}

std::string ParseQuit(const ActionText& text, engine::Input&, Action& out) {
    if (!text.words.empty()) return fmt::format("quit takes no argument, got \"{}\"", text.rest);
    out = QuitAction{};
    return {};
}

std::string ParsePress(const ActionText& text, engine::Input&, Action& out) {
    if (text.rest.empty()) return "press takes a button object name, got nothing";
    out = PressAction{std::string(text.rest)};
    return {};
}

std::string ParseAutoplay(const ActionText& text, engine::Input&, Action& out) {
    if (text.words.size() != 1 || (text.words[0] != "on" && text.words[0] != "off"))
        return fmt::format("autoplay takes on or off, got \"{}\"", text.rest);
    out = AutoplayAction{text.words[0] == "on"};
    return {};
}

struct ActionEntry {
    std::string_view name;
    ActionParser parse;
};

// The names are matched exactly, case included, and KnownActions lists them in this order in the
// message for an unknown action.
constexpr ActionEntry kActions[] = {
    {"call", ParseCall}, {"tilt", ParseTilt},     {"axis", ParseAxis},
    {"key", ParseKey},   {"expect", ParseExpect}, {"quit", ParseQuit},
    {"press", ParsePress}, {"autoplay", ParseAutoplay},
};

const ActionEntry* FindAction(std::string_view name) {
    for (const ActionEntry& entry : kActions)
        if (entry.name == name) return &entry;
    return nullptr;
}

std::string KnownActions() {
    std::string names;
    for (const ActionEntry& entry : kActions) names += (names.empty() ? "" : ", ") + std::string(entry.name);
    return names;
}

/// Parses one line that is not blank or a comment into `step`; returns the problem or "".
std::string ParseLine(std::string_view line, double previousAt, engine::Input& input, ScriptStep& step) {
    std::vector<std::string_view> words = SplitWords(line);
    // Reading words[0] relies on ParseScript having skipped blank lines. Three words are the least
    // a step can have, as in "at 5 quit".
    if (words[0] != "at" || words.size() < 3) return "expected \"at <seconds> <action> ...\"";
    if (std::string tooLong = TooLong("seconds must be a number", words[1]); !tooLong.empty()) return tooLong;
    if (!ParseDecimal(words[1], step.at) || step.at < 0)
        return fmt::format("seconds must be a non-negative number, got \"{}\"", words[1]);
    if (step.at > kMaxSeconds) return fmt::format("seconds must be at most {}, got \"{}\"", kMaxSeconds, words[1]);
    // Equal times are allowed and keep their file order: after a step at 2, "at 2" passes and "at
    // 1.5" is refused.
    if (step.at < previousAt)
        return fmt::format("at {} comes before the previous action's {}; actions go in time order", words[1],
                           previousAt);
    const ActionEntry* entry = FindAction(words[2]);
    if (!entry) return fmt::format("unknown action \"{}\" (known: {})", words[2], KnownActions());

    ActionText text;
    // Drops "at", the seconds and the action name, keeping the blanks of what follows: "at 2 press
    // Play Again" leaves "Play Again", with `words` holding "Play" and "Again".
    text.rest = AfterFirstWord(AfterFirstWord(AfterFirstWord(line)));
    text.words.assign(words.begin() + 3, words.end());
    return entry->parse(text, input, step.action);
}

}  // namespace

ScriptParse ParseScript(std::string_view text, std::string_view fileName, engine::Input& input) {
    ScriptParse result;
    result.script.fileName = fileName;
    double previousAt = 0;
    int lineNumber = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // The last line may lack a newline; then the whole rest is consumed, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank lines and comments are skipped, so the number matches the line in
        // an editor.
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;

        ScriptStep step;
        step.line = lineNumber;
        std::string problem = ParseLine(line, previousAt, input, step);
        if (!problem.empty()) {
            result.error = fmt::format("{}:{}: {}", fileName, lineNumber, problem);
            // A failed parse hands back no steps, so the good lines before the problem cannot be
            // run by mistake.
            result.script.steps.clear();
            return result;
        }
        previousAt = step.at;
        result.script.steps.push_back(std::move(step));
    }
    return result;
}

ScriptParse LoadScriptFile(const std::string& path, engine::Input& input) {
    ScriptParse result;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        result.error = fmt::format("{}: cannot be read", path);
        return result;
    }
    // Read at most one byte past the limit: enough to know the file is too large.
    std::string text(kMaxScriptBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reading a file shorter than the buffer sets the eof and fail bits, which is the normal case
    // here; only bad() means a real read error.
    if (file.bad()) {
        result.error = fmt::format("{}: cannot be read", path);
        return result;
    }
    // Cuts off the unread zero bytes, which would otherwise be parsed as script text.
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > kMaxScriptBytes) {
        result.error = fmt::format("{}: larger than {} bytes", path, kMaxScriptBytes);
        return result;
    }
    return ParseScript(text, path, input);
}

}  // namespace app
