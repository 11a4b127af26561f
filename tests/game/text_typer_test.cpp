// Typed text: a display types its own text out about two frames per 16-bit
// unit, with a sound after each, starts the first time it is shown, and keeps
// what it typed when hidden.

#include "scene_fixture.h"

#include <game/scenes/scenes.h>
#include <game/story/text_typer.h>

#include <engine/audio.h>
#include <engine/log.h>
#include <engine/ui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using game::TextTyper;

// Ties a test to one line of text: BuildLine makes the object and fills `line` and `sound`, and
// Shown and Sounds read through them. Both pointers are null until BuildLine has run, so it must
// come first. A second BuildLine points them at the new objects.
class TextTyperTest : public test::SceneFixture {
protected:
    TextTyperTest() { game::RegisterGameTypes(); }

    /// A hidden object named `name` whose display holds `text`, with a typer and its sound.
    TextTyper& BuildLine(const std::string& text, const std::string& name = "Line") {
        // The sound source is added after the typer and then handed to it through typingSnd.
        // Hiding the object inside the build leaves the test to choose the frame on which the
        // display is first shown, which is the moment typing counts from.
        LoadTestScene([&](engine::World& w, engine::Scene&) {
            engine::Object& o = w.CreateObject(name);
            o.Add<engine::Text>().text = text;
            auto& typer = o.Add<TextTyper>();
            sound = &o.Add<engine::AudioSource>();
            sound->clip = &w.GetAudio().Clip("typing");
            typer.typingSnd = sound;
            o.SetActive(false);
            line = &o;
        });
        return *line->Get<TextTyper>();
    }
    const std::string& Shown() const { return line->Get<engine::Text>()->text; }
    unsigned Sounds() const { return sound->PlayCount(); }

    engine::Object* line = nullptr;
    engine::AudioSource* sound = nullptr;
};

// Joins the first `count` characters and stops at the end of the list, so a count that is too
// large is harmless: {"O", "K"} with 5 gives "OK".
std::string Join(const std::vector<std::string>& characters, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && i < characters.size(); ++i) out += characters[i];
    return out;
}

TEST_F(TextTyperTest, TypesOneCharacterEveryTwoFramesWithASoundAfterEach) {
    // Character k (from 1) shows on frame 2k − 1 after the object is shown;
    // its sound plays two frames later, when its step is over.
    const std::vector<std::vector<std::string>> cases = {
        {"O", "K"},
        {"H", "e", "l", "l", "o", ",", " ", "r", "i", "d", "e", "r"},
        {"h", "é", "l", "l", "ö"},      // two-byte characters are one unit each
        {"道", "路", "!"},               // three-byte characters too
    };
    // Traced for "OK", n = 2: `typed` is 1 on frames 1 and 2 and 2 from frame 3; `sounds` is 0 on
    // frames 1 and 2, 1 on frames 3 and 4, and 2 from frame 5.
    for (const auto& characters : cases) {
        const std::string text = Join(characters, characters.size());
        SCOPED_TRACE(text);
        // A new world for each case gives BuildLine a new sound source, so the play count starts
        // from zero again.
        world = std::make_unique<engine::World>(store, platform);
        TextTyper& typer = BuildLine(text);
        line->SetActive(true);
        EXPECT_EQ(Shown(), "") << "the display starts empty";
        const int n = static_cast<int>(characters.size());
        // The last sound falls on frame 2n + 1. The three frames after it show that nothing more
        // is typed or played.
        for (int frame = 1; frame <= 2 * n + 4; ++frame) {
            Step();
            const int typed = std::min(n, (frame + 1) / 2);
            const int sounds = std::clamp((frame - 1) / 2, 0, n);
            ASSERT_EQ(Shown(), Join(characters, typed)) << "frame " << frame;
            ASSERT_EQ(static_cast<int>(Sounds()), sounds) << "frame " << frame;
        }
        EXPECT_TRUE(typer.IsComplete());
        EXPECT_EQ(typer.message.size(), characters.size());
    }
}

TEST_F(TextTyperTest, AnEmptyTextTypesNothingPlaysNoSoundAndEndsAtOnce) {
    TextTyper& typer = BuildLine("");
    line->SetActive(true);
    EXPECT_TRUE(typer.IsComplete());
    Step(10);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(Sounds(), 0u);
}

TEST_F(TextTyperTest, ACharacterBeyondSixteenBitsIsTypedInTwoSteps) {
    TextTyper& typer = BuildLine("a\U0001F3CDb");  // a motorcycle between two letters
    line->SetActive(true);
    ASSERT_EQ(typer.message.size(), 4u) << "the motorcycle is two 16-bit units";
    // `frames` counts from the previous check, so the checks fall on frames 1, 3, 5 and 7, where a
    // new unit appears.
    struct Expect { int frames; size_t units; std::string shown; };
    // The display holds UTF-8, so half a character shows nothing until its second unit.
    for (Expect e : {Expect{1, 1, "a"}, Expect{2, 2, "a"}, Expect{2, 3, "a\U0001F3CD"}, Expect{2, 4, "a\U0001F3CDb"}}) {
        Step(e.frames);
        EXPECT_EQ(typer.TypedCount(), e.units);
        EXPECT_EQ(Shown(), e.shown);
    }
    Step(4);
    EXPECT_EQ(Sounds(), 4u) << "one sound per unit";
}

TEST_F(TextTyperTest, ALineHiddenHalfWayKeepsItsTextAndNeverTypesAgain) {
    TextTyper& typer = BuildLine("Knock them off");
    line->SetActive(true);
    // After 5 frames (5 + 1) / 2 = 3 units are typed and (5 − 1) / 2 = 2 sounds played. The third
    // sound was due on frame 7, after the line is hidden, so the count still reads 2 at the end.
    Step(5);
    ASSERT_EQ(Shown(), "Kno");
    line->SetActive(false);
    Step(20);
    EXPECT_EQ(Shown(), "Kno");
    line->SetActive(true);
    Step(40);
    EXPECT_EQ(Shown(), "Kno") << "showing it again neither resumes nor restarts";
    EXPECT_EQ(Sounds(), 2u);
    EXPECT_FALSE(typer.IsComplete());
}

TEST_F(TextTyperTest, TypingStartsTheFirstTimeTheObjectIsShown) {
    TextTyper& typer = BuildLine("Ride");
    Step(10);
    EXPECT_FALSE(typer.HasStarted());
    EXPECT_EQ(Shown(), "Ride") << "a display never shown keeps its text";
    line->SetActive(true);
    Step();
    EXPECT_EQ(Shown(), "R");
}

TEST_F(TextTyperTest, TypingWaitsWhileGameTimeStands) {
    BuildLine("abcdef");
    line->SetActive(true);
    // Frame 3 types the second unit. The 30 frames at time scale 0 do not count, so the next two
    // act as frames 4 and 5, and the third unit appears on frame 5.
    Step(3);
    ASSERT_EQ(Shown(), "ab");
    world->GetTime().timeScale = 0;
    Step(30);
    EXPECT_EQ(Shown(), "ab");
    world->GetTime().timeScale = 1;
    Step(2);
    EXPECT_EQ(Shown(), "abc");
}

TEST_F(TextTyperTest, OnlyAnObjectNamedIntroTextLogsTextOverOnceAfterItsLastCharacter) {
    struct Case { const char* name; int count; };
    for (Case c : {Case{"introText", 1}, Case{"DialogText1", 0}}) {
        SCOPED_TRACE(c.name);
        world = std::make_unique<engine::World>(store, platform);
        engine::LogCapture log;
        BuildLine("abc", c.name);
        line->SetActive(true);
        // With three units the last one appears on frame 5 and its step ends on frame 7, so the
        // log is checked on either side of that frame.
        Step(6);
        EXPECT_EQ(Shown(), "abc");
        EXPECT_EQ(log.Count("text over"), 0) << "the last character's step is not over yet";
        Step(1);
        EXPECT_EQ(log.Count("text over"), c.count);
        Step(20);
        EXPECT_EQ(log.Count("text over"), c.count);
    }
}

TEST(Utf16, UnitsOfUtf8Text) {
    struct Case { std::string utf8; std::u16string units; };
    // The literal "a\xFF" "b" is split because a hex escape would otherwise take the b as another
    // digit. A stray byte or a cut-off sequence becomes one replacement unit, and the two bytes of
    // \xC0\xAF become one each.
    for (const Case& c : {Case{"", u""}, Case{"ok", u"ok"}, Case{"é道", u"é道"}, Case{"\U0001F3CD", u"\U0001F3CD"},
                          Case{"a\xFF" "b", u"a\uFFFD" "b"}, Case{"\xE9", u"\uFFFD"}, Case{"\xC0\xAF", u"\uFFFD\uFFFD"}}) {
        EXPECT_EQ(game::ToUtf16(c.utf8), c.units);
        // The length is compared for well-formed input alone; the cases that produce a replacement
        // unit check the conversion and nothing else.
        if (c.units.find(u'\uFFFD') == std::u16string::npos) {
            EXPECT_EQ(game::Utf16Length(c.utf8), c.units.size());
        }
    }
}

}  // namespace
