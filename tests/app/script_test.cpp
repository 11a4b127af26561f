// The script parser: every action's good form resolves to a typed step, and
// every bad line stops with "<file>:<line>: <problem>".

#include "script.h"

#include <engine/input.h>
#include <engine/object.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

/// A component type with one operation of each argument kind.
class ScriptTarget : public engine::ComponentOf<ScriptTarget> {
public:
    // The name a script writes before the dot, as in "call ScriptTarget.Reset". The parser looks
    // it up exactly as spelled and repeats it in its messages, so changing it breaks the tables of
    // lines and errors below.
    static constexpr const char* kTypeName = "ScriptTarget";
    // Binds the name a script writes after the dot to a method. The method's parameter decides
    // what the rest of the line must be: nothing, a bool, an int, a float or a text. Names match
    // by case, so "reset" is refused although "Reset" exists.
    static void RegisterOperations(engine::ComponentType& type) {
        type.Add("Reset", &ScriptTarget::Reset);
        type.Add("Pause", &ScriptTarget::Pause);
        type.Add("SetLives", &ScriptTarget::SetLives);
        type.Add("SetSpeed", &ScriptTarget::SetSpeed);
        type.Add("Say", &ScriptTarget::Say);
    }
    // Like the other operations, this changes nothing but the log in calls, so a test can tell
    // both which method ran and what value reached it.
    void Reset() { calls.push_back("Reset"); }
    void Pause(bool on) { calls.push_back(on ? "Pause true" : "Pause false"); }
    void SetLives(int n) { calls.push_back("SetLives " + std::to_string(n)); }
    // std::to_string prints a float with six decimals, so an argument of 3 is logged as "SetSpeed
    // 3.000000". The expected strings have to be written in that form.
    void SetSpeed(float v) { calls.push_back("SetSpeed " + std::to_string(v)); }
    // The brackets make outer blanks visible: a blank left at either end of the text would show up
    // inside them and fail the comparison.
    void Say(const std::string& text) { calls.push_back("Say [" + text + "]"); }
    // One entry per invocation, in the order they happened.
    std::vector<std::string> calls;
};

class ScriptParseTest : public ::testing::Test {
protected:
    // The returned type is not used; the call is made for its effect, so that the type is there
    // before any test parses a line that names it.
    ScriptParseTest() { ScriptTarget::StaticType(); }

    // Parses text held in memory; "ride.txt" is just the label that starts each error message, and
    // no such file is opened. Key and axis names are resolved in the fixture's own input, so a
    // test can look the same names up there afterwards and compare ids.
    app::ScriptParse Parse(const std::string& text) { return app::ParseScript(text, "ride.txt", input); }

    // GoogleTest builds a new fixture for each test, so ids and names are shared by the parses
    // within one test but not between tests.
    engine::Input input;
};

// A script line and the log entry it must lead to once its operation is invoked.
struct CallCase {
    const char* line;
    const char* expectedCall;  // what the resolved operation does with the parsed argument
};

// Goes one step further than parsing: each resolved operation is invoked on a real component,
// which shows that the stored argument has the type the method expects and not just that the line
// was accepted.
TEST_F(ScriptParseTest, CallResolvesTheOperationWithItsArgument) {
    // Includes values at the edge of what is accepted: 2147483647 is the largest 32-bit int, and
    // 1000000 is the largest float an operation takes. "Say true" shows that the operation, not
    // the look of the word, decides the argument's kind.
    const CallCase cases[] = {
        {"at 0 call ScriptTarget.Reset", "Reset"},
        {"at 0 call ScriptTarget.Pause true", "Pause true"},
        {"at 0 call ScriptTarget.Pause false", "Pause false"},
        {"at 0 call ScriptTarget.SetLives -3", "SetLives -3"},
        {"at 0 call ScriptTarget.SetSpeed 2.5", "SetSpeed 2.500000"},
        {"at 0 call ScriptTarget.SetSpeed 3", "SetSpeed 3.000000"},
        {"at 0 call ScriptTarget.SetSpeed -0.25", "SetSpeed -0.250000"},
        {"at 0 call ScriptTarget.SetSpeed 1000000", "SetSpeed 1000000.000000"},
        {"at 0 call ScriptTarget.SetLives 2147483647", "SetLives 2147483647"},
        // A text argument is the rest of the line, inner blanks kept.
        {"at 0 call ScriptTarget.Say  go  on, rider  ", "Say [go  on, rider]"},
        {"at 0 call ScriptTarget.Say true", "Say [true]"},
    };
    for (const CallCase& c : cases) {
        // All cases share the same checks, so the script line is added to a failure message to
        // tell which one went wrong.
        SCOPED_TRACE(c.line);
        app::ScriptParse parsed = Parse(c.line);
        ASSERT_TRUE(parsed.IsValid()) << parsed.error;
        // Must be fatal: the next line reads steps[0], which does not exist if the parser produced
        // no step.
        ASSERT_EQ(parsed.script.steps.size(), 1u);
        // get_if gives null when the step holds another kind of action, so a wrong kind fails the
        // assertion below instead of throwing. The pointer leads into parsed and is valid only
        // while parsed lives.
        const auto* call = std::get_if<app::CallAction>(&parsed.script.steps[0].action);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->type, &ScriptTarget::StaticType());
        // A new target for each case, so its log starts empty and can hold nothing from an earlier
        // line.
        ScriptTarget target;
        // The operation is handed the target and the argument exactly as the parser stored them.
        // For "SetLives -3" the stored int -3 reaches SetLives, which logs "SetLives -3".
        call->op->invoke(target, call->arg);
        // Comparing with a list of one entry also proves that the operation ran exactly once.
        EXPECT_EQ(target.calls, std::vector<std::string>{c.expectedCall});
    }
}

TEST_F(ScriptParseTest, InputActionsResolveIdsInTheGivenInput) {
    app::ScriptParse parsed = Parse(
        "at 0 tilt -0.75\n"
        "at 0.5 axis Horizontal 1\n"
        "at 1 key page up down\n"
        "at 1 key space up\n");
    ASSERT_TRUE(parsed.IsValid()) << parsed.error;
    // A reference into parsed, not a copy, so parsed has to outlive it.
    const auto& steps = parsed.script.steps;
    ASSERT_EQ(steps.size(), 4u);

    // std::get throws if the step holds another kind of action, and GoogleTest reports that as a
    // failure of this test.
    EXPECT_FLOAT_EQ(std::get<app::TiltAction>(steps[0].action).x, -0.75f);

    const auto& axis = std::get<app::AxisAction>(steps[1].action);
    EXPECT_EQ(axis.axis, input.FindAxis("Horizontal"));
    // FindAxis answers -1 for a name it does not know. Without this check the comparison above
    // would also pass if both sides were -1.
    EXPECT_GE(axis.axis, 0);
    EXPECT_FLOAT_EQ(axis.value, 1.0f);

    // Key names may hold blanks; the last word is the state.
    const auto& pageUp = std::get<app::KeyAction>(steps[2].action);
    // "page up down" is split at its last blank: the key is "page up" and the state is down.
    // Splitting at the first blank would look for a key called "page".
    EXPECT_EQ(pageUp.key, input.FindKey("page up"));
    EXPECT_GE(pageUp.key, 0);
    EXPECT_TRUE(pageUp.down);
    const auto& space = std::get<app::KeyAction>(steps[3].action);
    EXPECT_EQ(space.key, input.FindKey("space"));
    EXPECT_FALSE(space.down);
}

// The parser keeps a button's name as text and does not look the object up, so these lines are
// valid although no scene is loaded.
TEST_F(ScriptParseTest, PressAndAutoplayKeepTheirTargets) {
    app::ScriptParse parsed = Parse(
        "at 0 autoplay on\n"
        "at 1 press BoostButton\n"
        "at 1 press  Big Red Button \n"
        "at 2 autoplay off\n");
    ASSERT_TRUE(parsed.IsValid()) << parsed.error;
    const auto& steps = parsed.script.steps;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_TRUE(std::get<app::AutoplayAction>(steps[0].action).on);
    EXPECT_EQ(std::get<app::PressAction>(steps[1].action).name, "BoostButton");
    // An object name may hold blanks; the outer ones are not part of it.
    EXPECT_EQ(std::get<app::PressAction>(steps[2].action).name, "Big Red Button");
    EXPECT_FALSE(std::get<app::AutoplayAction>(steps[3].action).on);
}

// "expect" is followed by a word that picks the check, and whatever comes after that word is one
// name, inner blanks included.
TEST_F(ScriptParseTest, ExpectActiveKeepsTheWholeObjectName) {
    app::ScriptParse parsed = Parse(
        "at 0 expect active CarSelectionPage\n"
        "at 1 expect active  Big Red Page \n"
        "at 1 expect scene active\n"
        "at 2 expect hidden  Coins Pop Up\n");
    ASSERT_TRUE(parsed.IsValid()) << parsed.error;
    const auto& steps = parsed.script.steps;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(std::get<app::ExpectActiveAction>(steps[0].action).name, "CarSelectionPage");
    // "active" and "hidden" give the same kind of action; this flag is what tells them apart.
    EXPECT_TRUE(std::get<app::ExpectActiveAction>(steps[0].action).shown);
    EXPECT_EQ(std::get<app::ExpectActiveAction>(steps[1].action).name, "Big Red Page");
    // "active" after "scene" is a scene's name, not the other check.
    EXPECT_EQ(std::get<app::ExpectSceneAction>(steps[2].action).scene, "active");
    EXPECT_EQ(std::get<app::ExpectActiveAction>(steps[3].action).name, "Coins Pop Up");
    EXPECT_FALSE(std::get<app::ExpectActiveAction>(steps[3].action).shown);
}

TEST_F(ScriptParseTest, StepsKeepFileOrderTimesAndLineNumbers) {
    app::ScriptParse parsed = Parse(
        "# a ride through the menu\r\n"
        "\r\n"
        "   # indented comment\n"
        "at 0 expect scene Menu\r\n"
        "\t\n"
        "at 2.5 expect scene Game\n"
        "at 2.5 quit");  // no newline at the end
    ASSERT_TRUE(parsed.IsValid()) << parsed.error;
    EXPECT_EQ(parsed.script.fileName, "ride.txt");
    const auto& steps = parsed.script.steps;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].line, 4);
    // Exact comparison is fine here, since 0 and 2.5 have exact binary values.
    EXPECT_EQ(steps[0].at, 0.0);
    // This line ended in "\r\n"; a carriage return left in place would make the scene name
    // "Menu\r".
    EXPECT_EQ(std::get<app::ExpectSceneAction>(steps[0].action).scene, "Menu");
    EXPECT_EQ(steps[1].line, 6);
    EXPECT_EQ(steps[1].at, 2.5);
    EXPECT_EQ(std::get<app::ExpectSceneAction>(steps[1].action).scene, "Game");
    EXPECT_EQ(steps[2].line, 7);
    // The same time as the step before is allowed. Time order refuses only a step that goes back,
    // and steps with equal times keep their order in the text.
    EXPECT_EQ(steps[2].at, 2.5);
    EXPECT_TRUE(std::holds_alternative<app::QuitAction>(steps[2].action));
}

// A script of comments and blank lines is valid and simply does nothing; it is not treated as an
// error.
TEST_F(ScriptParseTest, EmptyScriptHasNoSteps) {
    app::ScriptParse parsed = Parse("# nothing to do\n\n");
    EXPECT_TRUE(parsed.IsValid());
    EXPECT_TRUE(parsed.script.steps.empty());
}

// A script and the complete message it must stop with.
struct BadCase {
    const char* text;
    const char* error;
};

// Messages are compared whole, so any change of wording in the parser, down to the list of known
// actions, has to be made here too.
TEST_F(ScriptParseTest, BadLinesStopWithFileLineAndProblem) {
    // Some cases differ in which check catches them. As a float, 1e39 fails for its exponent, the
    // 40-digit number for its length before its value is judged, and 99999999 reads well but lies
    // outside ±1000000.
    const BadCase cases[] = {
        {"quit", "ride.txt:1: expected \"at <seconds> <action> ...\""},
        {"after 1 quit", "ride.txt:1: expected \"at <seconds> <action> ...\""},
        {"at 1", "ride.txt:1: expected \"at <seconds> <action> ...\""},
        {"at -1 quit", "ride.txt:1: seconds must be a non-negative number, got \"-1\""},
        {"at soon quit", "ride.txt:1: seconds must be a non-negative number, got \"soon\""},
        {"at 1s quit", "ride.txt:1: seconds must be a non-negative number, got \"1s\""},
        {"at nan quit", "ride.txt:1: seconds must be a non-negative number, got \"nan\""},
        {"at inf quit", "ride.txt:1: seconds must be a non-negative number, got \"inf\""},
        {"at 2 quit\nat 1 quit", "ride.txt:2: at 1 comes before the previous action's 2; actions go in time order"},
        {"at 1 jump", "ride.txt:1: unknown action \"jump\" (known: call, tilt, axis, key, expect, quit, press, autoplay)"},
        {"at 1 Quit", "ride.txt:1: unknown action \"Quit\" (known: call, tilt, axis, key, expect, quit, press, autoplay)"},
        {"at 1 quit now", "ride.txt:1: quit takes no argument, got \"now\""},
        {"at 1 call", "ride.txt:1: call needs <Component>.<operation>"},
        {"at 1 call ScriptTarget", "ride.txt:1: call needs <Component>.<operation>, got \"ScriptTarget\""},
        {"at 1 call ScriptTarget.", "ride.txt:1: call needs <Component>.<operation>, got \"ScriptTarget.\""},
        {"at 1 call Nobody.Reset", "ride.txt:1: unknown component type \"Nobody\""},
        {"at 1 call ScriptTarget.Fly", "ride.txt:1: component type ScriptTarget has no operation \"Fly\""},
        {"at 1 call ScriptTarget.reset", "ride.txt:1: component type ScriptTarget has no operation \"reset\""},
        {"at 1 call ScriptTarget.Reset now", "ride.txt:1: ScriptTarget.Reset takes no argument, got \"now\""},
        {"at 1 call ScriptTarget.Pause", "ride.txt:1: ScriptTarget.Pause takes a bool (true or false), got nothing"},
        {"at 1 call ScriptTarget.Pause yes",
         "ride.txt:1: ScriptTarget.Pause takes a bool (true or false), got \"yes\""},
        {"at 1 call ScriptTarget.Pause true false",
         "ride.txt:1: ScriptTarget.Pause takes a bool (true or false), got \"true false\""},
        {"at 1 call ScriptTarget.SetLives 2.5", "ride.txt:1: ScriptTarget.SetLives takes an int, got \"2.5\""},
        {"at 1 call ScriptTarget.SetLives 9999999999",
         "ride.txt:1: ScriptTarget.SetLives takes an int, got \"9999999999\""},
        {"at 1 call ScriptTarget.SetLives", "ride.txt:1: ScriptTarget.SetLives takes an int, got nothing"},
        {"at 1 call ScriptTarget.SetSpeed fast", "ride.txt:1: ScriptTarget.SetSpeed takes a float, got \"fast\""},
        {"at 1 call ScriptTarget.SetSpeed nan", "ride.txt:1: ScriptTarget.SetSpeed takes a float, got \"nan\""},
        {"at 1 call ScriptTarget.Say", "ride.txt:1: ScriptTarget.Say takes a text, got nothing"},
        {"at 1 tilt", "ride.txt:1: tilt takes one number from -1 to 1, got \"\""},
        {"at 1 tilt 1.5", "ride.txt:1: tilt takes one number from -1 to 1, got \"1.5\""},
        {"at 1 tilt left", "ride.txt:1: tilt takes one number from -1 to 1, got \"left\""},
        {"at 1 tilt 0.5 0.5", "ride.txt:1: tilt takes one number from -1 to 1, got \"0.5 0.5\""},
        {"at 1 axis Horizontal", "ride.txt:1: axis takes a name and a number from -1 to 1, got \"Horizontal\""},
        {"at 1 axis Horizontal -2", "ride.txt:1: axis takes a name and a number from -1 to 1, got \"Horizontal -2\""},
        {"at 1 key space", "ride.txt:1: key takes a name and down or up, got \"space\""},
        {"at 1 key space pressed", "ride.txt:1: key takes a name and down or up, got \"space pressed\""},
        {"at 1 expect Menu", "ride.txt:1: expect takes \"scene <name>\", \"active <name>\" or \"hidden <name>\", got \"Menu\""},
        {"at 1 expect scene", "ride.txt:1: expect takes \"scene <name>\", \"active <name>\" or \"hidden <name>\", got \"scene\""},
        {"at 1 expect active", "ride.txt:1: expect active takes an object name, got nothing"},
        {"at 1 expect active   ", "ride.txt:1: expect active takes an object name, got nothing"},
        {"at 1 expect hidden", "ride.txt:1: expect hidden takes an object name, got nothing"},
        {"at 1 expect Active MainPage",
         "ride.txt:1: expect takes \"scene <name>\", \"active <name>\" or \"hidden <name>\", got \"Active MainPage\""},
        {"at 1 press", "ride.txt:1: press takes a button object name, got nothing"},
        {"at 1 press   ", "ride.txt:1: press takes a button object name, got nothing"},
        {"at 1 autoplay", "ride.txt:1: autoplay takes on or off, got \"\""},
        {"at 1 autoplay yes", "ride.txt:1: autoplay takes on or off, got \"yes\""},
        {"at 1 autoplay On", "ride.txt:1: autoplay takes on or off, got \"On\""},
        {"at 1 autoplay on off", "ride.txt:1: autoplay takes on or off, got \"on off\""},
        // Numbers are plain decimals within their bounds.
        {"at 1e3 quit", "ride.txt:1: seconds must be a non-negative number, got \"1e3\""},
        {"at 0x10 quit", "ride.txt:1: seconds must be a non-negative number, got \"0x10\""},
        {"at +1 quit", "ride.txt:1: seconds must be a non-negative number, got \"+1\""},
        {"at .5 quit", "ride.txt:1: seconds must be a non-negative number, got \".5\""},
        {"at 1e400 quit", "ride.txt:1: seconds must be a non-negative number, got \"1e400\""},
        {"at 100000 quit", "ride.txt:1: seconds must be at most 86400, got \"100000\""},
        {"at 1 call ScriptTarget.SetSpeed 1e39", "ride.txt:1: ScriptTarget.SetSpeed takes a float, got \"1e39\""},
        {"at 1 call ScriptTarget.SetSpeed 5.", "ride.txt:1: ScriptTarget.SetSpeed takes a float, got \"5.\""},
        {"at 1 call ScriptTarget.SetSpeed infinity",
         "ride.txt:1: ScriptTarget.SetSpeed takes a float, got \"infinity\""},
        {"at 1 call ScriptTarget.SetSpeed 1000000000000000000000000000000000000000",
         "ride.txt:1: ScriptTarget.SetSpeed takes a float of at most 24 characters, got "
         "\"1000000000000000000000000000000000000000\" (40 characters)"},
        {"at 1 call ScriptTarget.SetSpeed 99999999",
         "ride.txt:1: ScriptTarget.SetSpeed takes a float within ±1000000, got \"99999999\""},
        {"at 1 call ScriptTarget.SetLives +3", "ride.txt:1: ScriptTarget.SetLives takes an int, got \"+3\""},
        {"at 1 call ScriptTarget.SetLives 1e3", "ride.txt:1: ScriptTarget.SetLives takes an int, got \"1e3\""},
        {"at 1 tilt 5e-1", "ride.txt:1: tilt takes one number from -1 to 1, got \"5e-1\""},
        {"at 1 axis Horizontal -inf", "ride.txt:1: axis takes a name and a number from -1 to 1, got \"Horizontal -inf\""},
        // Comments are whole lines, and blank lines count for the line number.
        {"# start\n\nat 0 quit\nat 1 tilt 0.5 # lean right",
         "ride.txt:4: tilt takes one number from -1 to 1, got \"0.5 # lean right\""},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        app::ScriptParse parsed = Parse(c.text);
        EXPECT_FALSE(parsed.IsValid());
        EXPECT_EQ(parsed.error, c.error);
        // A failed parse hands out no partial script. In "at 2 quit" followed by "at 1 quit" the
        // first line is good, yet its step is not returned either.
        EXPECT_TRUE(parsed.script.steps.empty());
    }
}

// A number of more than 24 characters is refused for its length, whatever it would read as.
TEST_F(ScriptParseTest, NumbersTooLongToReadSaySo) {
    // With "-0." in front the same zeros make 26 characters: the sign and the point count towards
    // the limit of 24.
    const std::string zeros(23, '0');  // "0." and these are 25 characters
    // Holds std::string rather than const char* because some lines and messages are joined at run
    // time and need an owner.
    struct Case {
        std::string line, error;
    };
    const Case lines[] = {
        {"at 0.0000000000000000000000001 quit",
         "ride.txt:1: seconds must be a number of at most 24 characters, got \"0.0000000000000000000000001\" "
         "(27 characters)"},
        {"at 0 tilt -0." + zeros,
         "ride.txt:1: tilt takes a number of at most 24 characters, got \"-0." + zeros + "\" (26 characters)"},
        {"at 0 axis Vertical 0." + zeros,
         "ride.txt:1: axis takes a number of at most 24 characters, got \"0." + zeros + "\" (25 characters)"},
        {"at 0 call ScriptTarget.SetLives 0000000000000000000000001",
         "ride.txt:1: ScriptTarget.SetLives takes an int of at most 24 characters, got "
         "\"0000000000000000000000001\" (25 characters)"},
    };
    for (const Case& c : lines) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Parse(c.line).error, c.error);
    }
    // 24 characters are still a number.
    app::ScriptParse parsed = Parse("at 0.0000000000000000000001 quit\nat 1 tilt 0.0000000000000000000001");
    // Both numbers are exactly 24 characters long, which pins the limit as inclusive for the
    // seconds and for an action's argument alike.
    ASSERT_TRUE(parsed.IsValid()) << parsed.error;
    EXPECT_EQ(parsed.script.steps.size(), 2u);
}

// Keys are named as the window writes them, axes as the game reads them, so a
// misspelt name cannot leave a key or axis nothing ever reads.
TEST_F(ScriptParseTest, KeysAndAxesAreOnesTheGameKnows) {
    // Covers a key name with a blank, one with brackets and one with the "pad" prefix, then two
    // axes.
    app::ScriptParse parsed = Parse(
        "at 0 key left shift down\n"
        "at 0 key [1] down\n"
        "at 0 key pad leftshoulder down\n"
        "at 0 axis Vertical -1\n"
        "at 0 axis Steer 0.5\n");
    ASSERT_TRUE(parsed.IsValid()) << parsed.error;
    // The parser and this lookup use the same input, so equal names must give equal ids. Steps
    // count from 0, so index 2 is the third line.
    EXPECT_EQ(std::get<app::KeyAction>(parsed.script.steps[2].action).key, input.FindKey("pad leftshoulder"));
    EXPECT_EQ(std::get<app::AxisAction>(parsed.script.steps[4].action).axis, input.FindAxis("Steer"));

    // Near misses are refused, not corrected: "Space" and "horizontal" differ from known names
    // only by case, and "pageup" lacks the blank of "page up".
    const BadCase cases[] = {
        {"at 0 key notakey down", "ride.txt:1: unknown key \"notakey\""},
        {"at 0 key pad zzz up", "ride.txt:1: unknown key \"pad zzz\""},
        {"at 0 key Space down", "ride.txt:1: unknown key \"Space\""},
        {"at 0 key pageup down", "ride.txt:1: unknown key \"pageup\""},
        {"at 0 axis Sideways 0.5", "ride.txt:1: unknown axis \"Sideways\" (known: Horizontal, Vertical, Steer)"},
        {"at 0 axis horizontal 0.5", "ride.txt:1: unknown axis \"horizontal\" (known: Horizontal, Vertical, Steer)"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parse(c.text).error, c.error);
    }
    // Has to come after the loop: the refused lines were parsed against this same input, so a name
    // the parser had added along the way would now have an id of 0 or more.
    EXPECT_EQ(input.FindKey("notakey"), -1) << "a refused name is not made a key";
    EXPECT_EQ(input.FindAxis("Sideways"), -1);
}

// The message has the path but no line number, since the failure comes before any line is read.
TEST_F(ScriptParseTest, UnreadableFileNamesThePath) {
    app::ScriptParse parsed = app::LoadScriptFile("/nonexistent/ride.txt", input);
    EXPECT_EQ(parsed.error, "/nonexistent/ride.txt: cannot be read");
}

TEST_F(ScriptParseTest, AFileOverOneMebibyteIsRefusedUnread) {
    const std::string path = testing::TempDir() + "motobrawl-huge-script.txt";
    // 14 bytes, and a valid step each time it is repeated, so the size is the one thing that can
    // make this script fail.
    const std::string line = "at 0 tilt 0.5\n";
    {
        // Binary mode keeps each newline a single byte on every platform, so the size matches the
        // count in the loop. The enclosing block closes the stream, which flushes the file before
        // it is loaded.
        std::ofstream out(path, std::ios::binary);
        // The test is on the bytes written before each line, so the loop ends with the first line
        // that passes 1048576. That is 74899 lines or 1048586 bytes, ten over the limit.
        for (size_t written = 0; written <= (1u << 20); written += line.size()) out << line;
    }
    app::ScriptParse parsed = app::LoadScriptFile(path, input);
    EXPECT_EQ(parsed.error, path + ": larger than 1048576 bytes");
    EXPECT_TRUE(parsed.script.steps.empty());
    // The checks above are EXPECTs, which carry on after a failure, so the large file is removed
    // in that case too. An ASSERT would return early and leave it behind.
    std::remove(path.c_str());
}

}  // namespace
