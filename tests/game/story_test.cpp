// The story boards on the real "Game" scene: the boards the level set-up
// starts, what each board operation does (and which do nothing), the seen
// marks in the progress store, rider control and time scale coming back on
// every way a board ends, the level clock held while a board is up, and what
// the story cards say. Plus the checks on assets/story.json.

#include "scene_fixture.h"

#include <game/combat/bike_control.h>
#include <game/level/game_manager.h>
#include <game/level/level_data.h>
#include <game/level/level_timer.h>
#include <game/scenes/scenes.h>
#include <game/story/story_boards.h>
#include <game/story/story_director.h>
#include <game/story/text_typer.h>

#include <engine/physics.h>
#include <engine/store.h>
#include <engine/ui.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

namespace {

using game::GameManager;
using game::kStoryBoardCount;
using StoryBoardObjects = game::StoryBoards::Board;

// Runs the real scenes against a store the test controls. Tests that loop over cases replace the
// world but keep the store, so each new world needs its scenes registered again and usually its
// seen marks cleared.
class StoryTest : public test::SceneFixture {
protected:
    // The data is loaded in the initialiser list because RegisterScenes in the body needs it.
    // Types are registered once per fixture, while scenes are registered with one world and so
    // again for each new one.
    StoryTest() : data(game::LoadGameData(game::DefaultAssetDir())) {
        game::RegisterGameTypes();
        game::RegisterScenes(*world, data);
    }
    // Applies the scene change but runs no frame, so a caller can still see what the set-up has
    // scheduled before any of it happens. The store is left alone apart from the chosen level.
    GameManager& StartLevel(int level) {
        store.SetInt("SelectedLevel", level);
        world->LoadScene("Game");
        world->ApplyPendingSceneChange();
        return *GameManager::instance;
    }
    // Reads the instance at each call, so it follows a reloaded level where a stored reference
    // would still point at the old one.
    GameManager& gm() { return *GameManager::instance; }
    // The manager holds its boards under another type; the cast must succeed, as its result is
    // dereferenced at once.
    game::StoryBoards& Boards() { return *dynamic_cast<game::StoryBoards*>(gm().storyBoards); }
    // Boards are numbered from 1 here, while data.story.boards counts from 0: the text of Board(2)
    // is boards[1].
    StoryBoardObjects& Board(int n) { return Boards().Of(n); }
    bool Control() { return gm().Bike_Control->activeControl; }
    float TimeScale() { return world->GetTime().timeScale; }
    // The default of -1 tells a mark that was never written from one that was written as 0.
    int Mark(int board) { return store.GetInt(game::StoryBoards::SeenMarkKey(board), -1); }
    // Reads the object's own switch and ignores its parents, so a button can count as shown under
    // a hidden panel.
    static bool Shown(const engine::Object* o) { return o->ActiveSelf(); }
    static void SetShown(engine::Object* o, bool shown) { o->SetActive(shown); }
    // Finds the operation by name in the manager's type and runs it without arguments. An ASSERT
    // leaves only this function, so after an unknown name the test is marked failed but its
    // remaining lines still run.
    void Call(const std::string& operation) {
        const engine::Operation* op = gm().Type().Find(operation);
        ASSERT_NE(op, nullptr) << operation;
        op->invoke(gm(), {});
    }
    /// Every board's six objects switched to `shown`.
    void ResetBoards(bool shown) {
        for (int n = 1; n <= kStoryBoardCount; ++n) {
            // The board is copied, but its members are pointers, so switching them changes the
            // scene's own objects.
            StoryBoardObjects b = Board(n);
            for (engine::Object* o : {b.panel, b.firstLine, b.replyLine, b.okButton, b.continueButton, b.storyObject})
                SetShown(o, shown);
        }
    }
    /// Every seen mark 0, as the main menu leaves them.
    /// Level `level` in a fresh world, won at once where its boards come at
    /// the finish; the boards it shows, in order.
    std::vector<int> StartLevelForItsBoards(int level);
    // Writes 0 under every key instead of leaving keys absent, so Mark() gives 0 afterwards and
    // any later write of 1 stands out.
    void ClearMarks() {
        for (int n = 1; n <= kStoryBoardCount; ++n) store.SetInt(game::StoryBoards::SeenMarkKey(n), 0);
    }
    // Asks the boards component rather than the panels, because a board still counts as up while
    // its story card is showing.
    bool AnyBoardUp() {
        for (int n = 1; n <= kStoryBoardCount; ++n)
            if (Boards().IsUp(n)) return true;
        return false;
    }
    game::GameData data;
};

// Puts the number in place of the '#': Name("dialog#Dispaly", 3) gives "dialog3Dispaly". The
// family must contain a '#'; without one the text would come out twice, around the number.
std::string Name(const char* family, int n) {
    const std::string f = family;
    const size_t at = f.find('#');
    return f.substr(0, at) + std::to_string(n) + f.substr(at + 1);
}

// ---- boards started by the level set-up ----------------------------------------------

TEST_F(StoryTest, LevelsTwoAndFiveCloseTheFirstBoardsAtATenthOfASecondAndOpenTheirOwnAtOne) {
    struct Case { int level; std::vector<int> closed; int opened; };
    // Level 2 closes board 1 and opens board 2; level 5 closes boards 1 and 2 and opens board 5.
    for (const Case& c : {Case{2, {1}, 2}, Case{5, {1, 2}, 5}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // Gives each case a clean world. The store is shared with the case before, so without
        // ClearMarks level 5 would start with the marks that level 2 left.
        world = std::make_unique<engine::World>(store, platform);
        game::RegisterScenes(*world, data);
        ClearMarks();
        StartLevel(c.level);
        // Checked before any frame has run, while both calls are still waiting.
        EXPECT_TRUE(gm().IsInvoking(Name("showStoryBoard#", c.opened)));
        for (int closed : c.closed) EXPECT_TRUE(gm().IsInvoking(Name("HideStoryBoard#", closed)));

        // The steps add up to 0.05, 0.15, 0.9 and 1.1 s, one moment on each side of the closing at
        // 0.1 s and of the opening at 1 s.
        StepSeconds(0.05f);
        for (int closed : c.closed) EXPECT_EQ(Mark(closed), 0) << "board " << closed << " closed too early";
        StepSeconds(0.1f);
        // A board that was never shown is still marked seen when it is closed, which is how the
        // set-up retires the earlier boards.
        for (int closed : c.closed) EXPECT_EQ(Mark(closed), 1) << "board " << closed << " closes at 0.1 s";
        EXPECT_TRUE(Control());
        StepSeconds(0.75f);
        EXPECT_FALSE(Shown(Board(c.opened).panel)) << "board " << c.opened << " opened too early";
        StepSeconds(0.2f);
        EXPECT_TRUE(Shown(Board(c.opened).panel)) << "board " << c.opened << " opens at 1 s";
        EXPECT_FALSE(Shown(Board(1).panel));
        EXPECT_FALSE(Control());
        EXPECT_EQ(TimeScale(), 1);
    }
}

TEST_F(StoryTest, NoOtherLevelHasTheSetUpScheduleABoard) {
    // Some of these levels do show boards, but those are started later by other means; only the
    // set-up's own scheduling is ruled out here.
    for (int level : {1, 3, 4, 6, 10, 11, 15}) {
        SCOPED_TRACE("level " + std::to_string(level));
        StartLevel(level);
        for (int n = 1; n <= kStoryBoardCount; ++n) {
            EXPECT_FALSE(gm().IsInvoking(Name("HideStoryBoard#", n)));
            // The show family ends at board 10 while the hide family runs to 20, so higher show
            // names are not asked about.
            if (n <= 10) {
                EXPECT_FALSE(gm().IsInvoking(Name("showStoryBoard#", n)));
            }
        }
    }
}

// ---- what each operation does ----------------------------------------------------------

TEST_F(StoryTest, ExactlyTheseBoardOperationsDoNothing) {
    std::set<std::string> inert;
    // Of the show operations only 2, 3 and 5 act, and of the hide operations only 1, 2 and 5. That
    // leaves 7 + 17 = 24 names that must change nothing.
    for (int n : {1, 4, 6, 7, 8, 9, 10}) inert.insert(Name("showStoryBoard#", n));
    for (int n = 1; n <= 20; ++n)
        if (n != 1 && n != 2 && n != 5) inert.insert(Name("HideStoryBoard#", n));

    // Every operation of every family: 2 for OK, 20 for show and dialog, and 60 for the three
    // families that run to board 20, so 82 in all.
    std::vector<std::string> all = {"enableOK1", "disableOK1"};
    for (int n = 1; n <= 10; ++n) {
        all.push_back(Name("showStoryBoard#", n));
        all.push_back(Name("dialog#Dispaly", n));
    }
    for (int n = 1; n <= 20; ++n)
        for (const char* f : {"disableLipTalk#", "story#Continue", "HideStoryBoard#"}) all.push_back(Name(f, n));

    // A level whose set-up schedules no board. No frame is stepped in the loop below, so a
    // difference between two snapshots can only come from the operation called.
    StartLevel(3);
    // Everything an operation may touch: the boards' objects, the store, time and control.
    auto snapshot = [this] {
        std::vector<bool> shown;
        for (int n = 1; n <= kStoryBoardCount; ++n) {
            StoryBoardObjects b = Board(n);
            for (engine::Object* o : {b.panel, b.firstLine, b.replyLine, b.okButton, b.continueButton, b.storyObject})
                shown.push_back(Shown(o));
        }
        return std::make_tuple(shown, store.Entries(), TimeScale(), Control());
    };
    // All shown with control on, and all hidden with control off: every act shows in one of them.
    for (const std::string& op : all) {
        SCOPED_TRACE(op);
        bool changed = false;
        // One starting state is not enough: an operation that only hides changes nothing when all
        // is hidden already, and one that only shows changes nothing when all is shown. Acting in
        // either state counts as acting.
        for (bool shown : {true, false}) {
            ResetBoards(shown);
            ClearMarks();
            // Half speed is a value the operations do not set themselves, so one that sets the
            // scale to 1 shows up as a change.
            world->GetTime().timeScale = 0.5f;
            gm().Bike_Control->activeControl = shown;
            auto before = snapshot();
            Call(op);
            changed = changed || snapshot() != before;
        }
        // Works in both directions: a listed operation that acts fails, and so does an unlisted
        // one that does nothing.
        EXPECT_EQ(!changed, inert.count(op) == 1) << (changed ? "acts" : "does nothing");
    }
}

TEST_F(StoryTest, BoardsHaveNoOperationsBeyondTheirFamilies) {
    // Call() needs a name to be found; here the lookup must give null, which pins where each
    // family ends.
    const engine::ComponentType& type = GameManager::StaticType();
    for (int n = 11; n <= 20; ++n) {
        EXPECT_EQ(type.Find(Name("showStoryBoard#", n)), nullptr);
        EXPECT_EQ(type.Find(Name("dialog#Dispaly", n)), nullptr);
    }
    for (int n = 2; n <= 20; ++n) {
        EXPECT_EQ(type.Find(Name("enableOK#", n)), nullptr);
        EXPECT_EQ(type.Find(Name("disableOK#", n)), nullptr);
    }
}

TEST_F(StoryTest, ShowingABoardDependsOnItsSeenMark) {
    struct Case { int board; std::optional<int> mark; };
    std::vector<Case> cases;
    // Three boards with five marks each. Absent and 0 mean not seen, 1 means seen, and 7 and -1
    // stand for odd values, on which the operation must leave everything as it was.
    for (int board : {2, 3, 5})
        for (std::optional<int> mark : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{1},
                                        std::optional<int>{7}, std::optional<int>{-1}})
            cases.push_back({board, mark});
    for (const Case& c : cases) {
        SCOPED_TRACE("board " + std::to_string(c.board) + " mark " + (c.mark ? std::to_string(*c.mark) : "absent"));
        world = std::make_unique<engine::World>(store, platform);
        game::RegisterScenes(*world, data);
        // Level 4 has no board scheduled by its set-up, so the call below is the only thing that
        // acts on the panels.
        StartLevel(4);
        ResetBoards(false);
        // Keys cannot be deleted: each board's absent case runs first, before its mark is written.
        if (c.mark) store.SetInt(game::StoryBoards::SeenMarkKey(c.board), *c.mark);
        const bool notSeen = !c.mark || *c.mark == 0;
        const bool seen = c.mark && *c.mark == 1;
        // Boards 1 and 4 are raised as witnesses, to see which other panels the operation takes
        // down. Board 3 joins them only for board 5, since otherwise it is either the board under
        // test or of no interest.
        SetShown(Board(1).panel, true);
        SetShown(Board(4).panel, true);
        if (c.board == 5) SetShown(Board(3).panel, true);
        // The opposite of what the operation should leave, so that any act shows.
        SetShown(Board(c.board).panel, !notSeen);
        world->GetTime().timeScale = 0.5f;
        // Control starts on where the operation should take it, and off where it should give it
        // back. For an odd mark it starts off and must stay off: with mark 7 the panel stays up
        // and the scale stays at 0.5.
        gm().Bike_Control->activeControl = notSeen;
        Call(Name("showStoryBoard#", c.board));

        if (notSeen) {
            EXPECT_TRUE(Shown(Board(c.board).panel));
            EXPECT_FALSE(Shown(Board(1).panel));
            EXPECT_EQ(Shown(Board(4).panel), c.board != 5) << "only board 5 also hides boards 3 and 4";
            if (c.board == 5) {
                EXPECT_FALSE(Shown(Board(3).panel));
            }
            EXPECT_EQ(TimeScale(), 1);
            EXPECT_FALSE(Control());
        } else if (seen) {
            // A board already seen is taken down instead of shown, and time and control come back,
            // but board 1's panel is left up.
            EXPECT_FALSE(Shown(Board(c.board).panel));
            EXPECT_TRUE(Shown(Board(1).panel));
            EXPECT_EQ(TimeScale(), 1);
            EXPECT_TRUE(Control());
        } else {
            EXPECT_TRUE(Shown(Board(c.board).panel));
            EXPECT_TRUE(Shown(Board(1).panel));
            EXPECT_TRUE(Shown(Board(4).panel));
            EXPECT_EQ(TimeScale(), 0.5f);
            EXPECT_FALSE(Control());
        }
        // HasKey is needed here because Mark() could not tell an absent key from a stored -1.
        EXPECT_EQ(store.HasKey(game::StoryBoards::SeenMarkKey(c.board)), c.mark.has_value()) << "showing never writes the mark";
    }
}

TEST_F(StoryTest, OkSwapsTheLinesAndButtonsAndHidesBoardOneExceptOnBoardOne) {
    StartLevel(4);
    // A sample from both halves of the range, since boards 11 to 20 have this operation but no
    // show operation.
    for (int n : {1, 2, 5, 10, 11, 20}) {
        SCOPED_TRACE("board " + std::to_string(n));
        ResetBoards(false);
        StoryBoardObjects b = Board(n);
        SetShown(Board(1).panel, true);
        for (engine::Object* o : {b.panel, b.firstLine, b.okButton}) SetShown(o, true);
        // This operation is the OK press: the reply takes the place of the first line and Continue
        // that of OK, while the board's own panel stays up.
        Call(Name("disableLipTalk#", n));
        EXPECT_FALSE(Shown(b.firstLine));
        EXPECT_TRUE(Shown(b.replyLine));
        EXPECT_FALSE(Shown(b.okButton));
        EXPECT_TRUE(Shown(b.continueButton));
        EXPECT_TRUE(Shown(b.panel));
        // Board 1's panel is hidden for every board but board 1 itself, where that would take away
        // the board being read.
        EXPECT_EQ(Shown(Board(1).panel), n == 1);
    }
}

TEST_F(StoryTest, ContinueGivesWayToTheStoryObjectAndRunsTimeButKeepsControlOff) {
    StartLevel(4);
    for (int n : {1, 2, 7, 16, 20}) {
        SCOPED_TRACE("board " + std::to_string(n));
        ResetBoards(false);
        StoryBoardObjects b = Board(n);
        SetShown(b.panel, true);
        SetShown(b.replyLine, true);
        world->GetTime().timeScale = 0.5f;
        // Control is set off beforehand, so the check below shows that Continue does not give it
        // back; that is left to the closing of the board.
        gm().Bike_Control->activeControl = false;
        Call(Name("story#Continue", n));
        EXPECT_FALSE(Shown(b.panel));
        EXPECT_TRUE(Shown(b.storyObject));
        EXPECT_FALSE(Shown(b.replyLine));
        EXPECT_EQ(TimeScale(), 1);
        EXPECT_FALSE(Control());
    }
}

TEST_F(StoryTest, ClosingBoardsOneTwoAndFiveMarksThemSeenAndGivesControlBack) {
    StartLevel(4);
    for (int n : {1, 2, 5}) {
        SCOPED_TRACE("board " + std::to_string(n));
        // Everything starts shown, so each object found hidden below was hidden by the close.
        ResetBoards(true);
        ClearMarks();
        world->GetTime().timeScale = 0.5f;
        gm().Bike_Control->activeControl = false;
        Call(Name("HideStoryBoard#", n));
        StoryBoardObjects b = Board(n);
        EXPECT_EQ(Mark(n), 1);
        EXPECT_FALSE(Shown(b.storyObject));
        EXPECT_FALSE(Shown(b.panel));
        // Closing board 2 or 5 also takes board 1's panel down; for board 1 this repeats the check
        // above.
        EXPECT_FALSE(Shown(Board(1).panel));
        if (n != 1) {
            // Of the board's objects only its Continue button is left on, under a hidden panel.
            EXPECT_FALSE(Shown(b.firstLine));
            EXPECT_FALSE(Shown(b.replyLine));
            EXPECT_FALSE(Shown(b.okButton));
            EXPECT_TRUE(Shown(b.continueButton));
        }
        EXPECT_EQ(TimeScale(), 1);
        EXPECT_TRUE(Control());
        // A close writes its own mark and no other, so the remaining nineteen are still 0.
        for (int other = 1; other <= kStoryBoardCount; ++other)
            if (other != n) {
                EXPECT_EQ(Mark(other), 0) << "board " << other;
            }
    }
}

// ---- the boards as a player meets them ----------------------------------------------------

TEST_F(StoryTest, BoardTwoPlaysThroughItsButtonsAndOnlyItsCloseGivesControlBack) {
    // The store is fresh here, and an absent mark counts as not seen, so the board comes up
    // without ClearMarks.
    StartLevel(2);
    StepSeconds(1.1f);
    StoryBoardObjects b = Board(2);
    ASSERT_TRUE(Shown(b.panel));
    EXPECT_FALSE(Shown(b.okButton)) << "OK waits for the first line";
    engine::Button* ok = b.okButton->Get<engine::Button>();
    // The OK button becomes pressable only after the first line has been typed, so the wait for
    // the button is also the wait for the full text.
    ASSERT_TRUE(StepUntil([&] { return ok->IsPressable(); }, 5));
    EXPECT_EQ(b.firstLine->Get<engine::Text>()->text, data.story.boards[1].first.text) << "typed out in full";
    EXPECT_FALSE(Control());
    ASSERT_TRUE(ok->Click());
    // Pressed with no frame between, so Continue has to be pressable as soon as OK has been
    // clicked.
    ASSERT_TRUE(b.continueButton->Get<engine::Button>()->Click());
    EXPECT_TRUE(Shown(b.storyObject));
    EXPECT_FALSE(Control()) << "Continue alone gives no control";
    // Nothing is pressed from here on: the story card leaves after a while by itself, and its
    // going closes the board, which writes the mark and gives control back.
    ASSERT_TRUE(StepUntil([&] { return !Shown(b.storyObject); }, 5));
    EXPECT_TRUE(Control());
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_EQ(Mark(2), 1);
}

TEST_F(StoryTest, BoardTwosFirstLineTypesOutACharacterAboutEveryTwoFrames) {
    // A fresh store: level 2 as a first-time player starts it.
    StartLevel(2);
    engine::Object* line = Board(2).firstLine;
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(StepUntil([&] { return line->ActiveInHierarchy(); }, 3));
    const std::string& full = data.story.boards[1].first.text;
    // A reference to the live text, so each Step below shows its effect without another lookup.
    const std::string& shown = line->Get<engine::Text>()->text;
    ASSERT_LE(shown.size(), 1u) << "typing starts as the line is shown";

    // Every frame shows a start of the line, one character longer or the same;
    // never two frames growing in a row, nor two standing still before the end.
    std::vector<size_t> lengths{shown.size()};
    // Twice the length plus some slack. If typing stalls, the loop ends here and the comparison
    // after it fails, instead of the test hanging.
    const size_t maxFrames = 2 * full.size() + 10;
    while (lengths.back() < full.size() && lengths.size() < maxFrames) {
        Step();
        ASSERT_EQ(shown, full.substr(0, shown.size())) << "frame " << lengths.size();
        lengths.push_back(shown.size());
    }
    ASSERT_EQ(shown, full);
    for (size_t f = 1; f < lengths.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        // The lengths are unsigned, so a line that got shorter would wrap round to a huge number
        // and fail the next check too.
        const size_t grew = lengths[f] - lengths[f - 1];
        ASSERT_LE(grew, 1u);
        if (f >= 2) {
            // Growth over two neighbouring frames must be 1 + 0 or 0 + 1. Lengths such as 0, 1, 1,
            // 2, 2 pass, while 0, 1, 2 and 1, 1, 1 fail.
            ASSERT_EQ(grew + (lengths[f - 1] - lengths[f - 2]), 1u) << "one step every two frames";
        }
    }
    // A line of 40 characters should give about 80 samples, with 78 to 82 accepted, since typing
    // may begin on either frame of a pair.
    EXPECT_NEAR(static_cast<double>(lengths.size()), 2.0 * full.size(), 2.0);
}

// Rides every level's opening to its end, pressing OK and Continue (and the
// help's close on level 1) as soon as they can be pressed.
// Crossing the finish with the kill target met, as the bike does it.
void WinAtTheFinish(game::GameManager& gm) {
    // Sets the finished state by hand and skips the bike's trigger handler. Tests that depend on
    // the delayed completion use CrossTheFinish instead.
    gm.Bike_Control->IsFinishTriggered = true;
    gm.Bike_Control->activeControl = false;
    gm.LevelCompleted = true;
}

// Levels 1, 2 and 5 have their boards before the ride; level 3, level 4 and those from 6 up have
// them after it.
bool BoardsComeAtTheFinish(int level) { return level >= 3 && level != 5; }

std::vector<int> StoryTest::StartLevelForItsBoards(int level) {
    world = std::make_unique<engine::World>(store, platform);
    game::RegisterScenes(*world, data);
    ClearMarks();
    StartLevel(level);
    if (BoardsComeAtTheFinish(level)) {
        // One frame runs first, so that the level has started before its finish state is set.
        Step();
        WinAtTheFinish(gm());
    }
    // The director's list covers the boards it brings up itself. Levels 2 and 5 get theirs from
    // the level set-up, so their expected board is filled in by hand.
    std::vector<int> expected = game::StoryDirector::BoardsOfLevel(level);
    if (level == 2 || level == 5) expected = {level};
    return expected;
}

TEST_F(StoryTest, EveryLevelsBoardsEndWithTimeScaleOneAndControlWhereItBelongs) {
    for (int level = 1; level <= 15; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::vector<int> expected = StartLevelForItsBoards(level);
        engine::Button* closeHelp = gm().HelpPanel->FindDescendant("CloseHelpButton")->Get<engine::Button>();

        std::set<int> met;
        bool controlWhileUp = false;
        // The condition also does the playing: on each frame it notes the boards that are up and
        // then presses whatever can be pressed. Noting comes first, because a press may take the
        // board down.
        auto done = [&] {
            for (int n = 1; n <= kStoryBoardCount; ++n)
                if (Shown(Board(n).panel)) {
                    met.insert(n);
                    controlWhileUp = controlWhileUp || Control();
                }
            if (closeHelp->IsPressable()) closeHelp->Click();
            Boards().PressButton();
            // Both halves are needed. Before the first board and in the gap between two boards
            // none is up, so the count of boards met keeps the wait from ending early.
            return met.size() >= expected.size() && !AnyBoardUp();
        };
        ASSERT_TRUE(StepUntil(done, 40));
        // Compared as sets, so a board that does not belong to the level fails as surely as a
        // missing one.
        EXPECT_EQ(met, std::set<int>(expected.begin(), expected.end()));
        EXPECT_FALSE(controlWhileUp) << "the rider has no control while a board is up";
        // One more second, to catch a board that would come up late or a state that does not last.
        StepSeconds(1);
        EXPECT_FALSE(AnyBoardUp());
        EXPECT_EQ(Control(), !BoardsComeAtTheFinish(level)) << "past the finish the rider stays off the throttle";
        EXPECT_EQ(TimeScale(), 1);
        // Board 3 is the exception: it ends with its mark still 0, whereas every other board is
        // marked seen once it has been answered.
        for (int n : expected) EXPECT_EQ(Mark(n), n == 3 ? 0 : 1) << "board " << n;
    }
}

// Crossing the finish as the bike does, through its trigger handler with the
// level's own finish gate and the kill target met: the completion is then
// scheduled 2 s later, as in a ride.
void CrossTheFinish(GameManager& gm) {
    // The targets count from 0 and levels from 1, so level 11 reads entry 10. With the target met,
    // the handler itself sets the level as completed.
    gm.KillsCount = gm.LvlTargets.at(gm.SelLevel - 1);
    gm.Bike_Control->OnTriggerStay(*gm.FinishPoint->Get<engine::BoxCollider>());
}

TEST_F(StoryTest, TheResultsWaitUntilEveryBoardAfterTheFinishIsAnswered) {
    struct Case { int level; std::vector<int> boards; };
    // Levels 11 and 15 have two boards after the finish, so the results must wait through the gap
    // between the boards as well.
    for (const Case& c : {Case{3, {3}}, Case{10, {10}}, Case{11, {11, 16}}, Case{15, {15, 20}}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        world = std::make_unique<engine::World>(store, platform);
        game::RegisterScenes(*world, data);
        ClearMarks();
        StartLevel(c.level);
        Step();
        CrossTheFinish(gm());
        ASSERT_TRUE(gm().LevelCompleted);
        ASSERT_TRUE(gm().IsInvoking("LevelComplete")) << "the finish's delayed completion";

        // Nobody answers: the first board stays up and the level with it.
        StepSeconds(10);
        ASSERT_EQ(world->ActiveScene()->name, "Game") << "no results while a board waits";
        EXPECT_TRUE(Shown(Board(c.boards.front()).panel));

        // Answered, each board in turn; the results come only after the last.
        std::vector<int> met;
        auto inResults = [&] {
            // Tested first, because once the results are up the level whose boards are read below
            // has been left.
            if (world->ActiveScene()->name == "Result") return true;
            // Adds a board only when it differs from the last one noted, so one that stays up for
            // many frames is counted once and the order is kept.
            for (int n = 1; n <= kStoryBoardCount; ++n)
                if (Shown(Board(n).panel) && (met.empty() || met.back() != n)) met.push_back(n);
            Boards().PressButton();
            return false;
        };
        ASSERT_TRUE(StepUntil(inResults, 20));
        EXPECT_EQ(met, c.boards);
        // The run's outcome is kept in a static, so it can still be read after the level's scene
        // has gone.
        EXPECT_TRUE(GameManager::lastRun.LevelCompleted);
        EXPECT_EQ(GameManager::lastRun.SelLevel, c.level);
    }
}

TEST_F(StoryTest, ASeenBoardAtTheFinishLeavesTheResultsOnTime) {
    store.SetInt(game::StoryBoards::SeenMarkKey(3), 1);
    StartLevel(3);
    Step();
    CrossTheFinish(gm());
    // The checks fall at 1.9 s and 2.1 s, close on either side of the 2 s delay.
    StepSeconds(1.9f);
    EXPECT_EQ(world->ActiveScene()->name, "Game");
    StepSeconds(0.2f);
    EXPECT_EQ(world->ActiveScene()->name, "Result") << "2 s after the finish, with no board to wait for";
}

TEST_F(StoryTest, ABoardSeenOrMarkedOddStaysAwayAndLeavesControlOn) {
    struct Case { int level; int board; int mark; bool up; };
    // Only mark 0 lets a board come up; 1 and the odd 7 both keep it away, before the ride and
    // after the finish.
    for (Case c : {Case{2, 2, 0, true}, Case{2, 2, 1, false}, Case{2, 2, 7, false}, Case{3, 3, 1, false},
                   Case{3, 3, 7, false}, Case{4, 4, 1, false}, Case{12, 12, 1, false}, Case{12, 12, 0, true}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " mark " + std::to_string(c.mark));
        world = std::make_unique<engine::World>(store, platform);
        game::RegisterScenes(*world, data);
        ClearMarks();
        store.SetInt(game::StoryBoards::SeenMarkKey(c.board), c.mark);
        StartLevel(c.level);
        const bool atFinish = BoardsComeAtTheFinish(c.level);
        if (atFinish) {
            Step();
            WinAtTheFinish(gm());
        }
        // Long enough for a board opened by the set-up at 1 s to be showing by now.
        StepSeconds(1.2f);
        EXPECT_EQ(Shown(Board(c.board).panel), c.up);
        // Control is on only when the board stays away before a ride. After a finish it is off in
        // either case: level 3 with mark 1 shows no board and still has no control.
        EXPECT_EQ(Control(), !c.up && !atFinish);
        EXPECT_EQ(TimeScale(), 1);
    }
}

TEST_F(StoryTest, FlagsSurviveARetryFromTheResultsSoTheBoardStaysAway) {
    StartLevel(2);
    StepSeconds(1.1f);
    ASSERT_TRUE(Shown(Board(2).panel));
    // Presses on every frame until the close has written the mark, which takes in the typing, both
    // buttons and the story card.
    ASSERT_TRUE(StepUntil([&] { Boards().PressButton(); return Mark(2) == 1; }, 10));
    gm().LevelFail();
    Step();
    ASSERT_EQ(world->ActiveScene()->name, "Result");
    // The results page's retry: through the loading scene, not the menu.
    game::Loading::LevelToLoad = "Game";
    world->LoadScene("Loading");
    // The chosen level is still 2 in the store, so the scene that comes back is the same level.
    ASSERT_TRUE(StepUntil([&] { return world->ActiveScene()->name == "Game"; }, 5));
    EXPECT_EQ(Mark(2), 1);
    // Beyond the 1 s at which the set-up would have opened board 2 had it not been marked.
    StepSeconds(1.2f);
    EXPECT_FALSE(Shown(Board(2).panel));
    EXPECT_TRUE(Control());
}

TEST_F(StoryTest, PlayingLevelFiveMarksBoardTwoSeenForLevelTwo) {
    ClearMarks();
    StartLevel(5);
    // Level 5's set-up closes boards 1 and 2 at 0.1 s. The marks are not cleared before level 2
    // starts, so its own board counts as seen there.
    StepSeconds(0.2f);
    EXPECT_EQ(Mark(2), 1);
    StartLevel(2);
    StepSeconds(1.2f);
    EXPECT_FALSE(Shown(Board(2).panel));
    EXPECT_TRUE(Control());
}

TEST_F(StoryTest, TheNextBoardDoesNotComeUpBehindThePauseMenu) {
    StartLevel(11);
    Step();
    WinAtTheFinish(gm());
    // Answers board 11 and stops at its mark, in the gap before board 16 is due.
    ASSERT_TRUE(StepUntil([&] { Boards().PressButton(); return Mark(11) == 1; }, 15));
    gm().Pause(true);
    // Counted in frames: the time scale is 0 while paused, and the next board must neither come up
    // nor set the scale back to 1.
    Step(120);
    EXPECT_FALSE(Shown(Board(16).panel));
    EXPECT_EQ(TimeScale(), 0) << "still paused";
    gm().Pause(false);
    StepSeconds(0.6f);
    EXPECT_TRUE(Shown(Board(16).panel)) << "level 11's second board";
    EXPECT_FALSE(Control());
}

TEST_F(StoryTest, LevelOneBringsItsBoardUpOnceTheHelpIsClosed) {
    StartLevel(1);
    ASSERT_TRUE(StepUntil([&] { return Shown(gm().HelpPanel); }, 3));
    EXPECT_FALSE(Shown(Board(1).panel)) << "nothing over the help";
    // The help stays open for another sixty frames, so a board that merely came after a fixed
    // delay would show itself here.
    Step(60);
    EXPECT_FALSE(Shown(Board(1).panel));
    gm().HelpPanel->FindDescendant("CloseHelpButton")->Get<engine::Button>()->Click();
    // Between the closing of the help and the arrival of the board the rider has control for a
    // moment; the board then takes it away.
    EXPECT_TRUE(Control());
    StepSeconds(0.6f);
    EXPECT_TRUE(Shown(Board(1).panel));
    EXPECT_FALSE(Control());
    // Board 1's own OK button steps: hidden until the line is typed, then shown.
    EXPECT_FALSE(Shown(Board(1).okButton));
    ASSERT_TRUE(StepUntil([&] { return Shown(Board(1).okButton); }, 5));
    EXPECT_EQ(Board(1).firstLine->Get<engine::Text>()->text, data.story.boards[0].first.text);
    ASSERT_TRUE(Board(1).okButton->Get<engine::Button>()->Click());
    EXPECT_TRUE(Shown(Board(1).panel)) << "board 1's OK leaves board 1 up";
}

// ---- the level clock and the story cards ------------------------------------------------

TEST_F(StoryTest, TheLevelClockStandsStillWhileABoardBeforeTheRideIsUp) {
    // Level 1's board comes once the controls help is closed, levels 2 and
    // 5's with the level set-up; waiting on one longer than the whole clock
    // costs no time.
    for (int level : {1, 2, 5}) {
        SCOPED_TRACE("level " + std::to_string(level));
        world = std::make_unique<engine::World>(store, platform);
        game::RegisterScenes(*world, data);
        ClearMarks();
        StartLevel(level);
        // Looked up in each new world, as the clock of the previous case went with its world.
        auto& clock = *world->FindComponent<game::TimerScript>();
        engine::Button* closeHelp = gm().HelpPanel->FindDescendant("CloseHelpButton")->Get<engine::Button>();
        ASSERT_TRUE(StepUntil(
            [&] {
                if (closeHelp->IsPressable()) closeHelp->Click();
                return AnyBoardUp();
            },
            5));
        // Read once the board is up, so time spent before it appeared does not count against the
        // check.
        const float left = clock.TimerTimeInSec;
        // Waits ten seconds longer than the level's whole allowance, so a clock that kept running
        // would have expired and ended the level.
        StepSeconds(data.extras.clock.levelSeconds[level - 1] + 10);
        ASSERT_EQ(world->ActiveScene()->name, "Game") << "the level is still there to ride";
        EXPECT_FALSE(clock.HasExpired());
        EXPECT_FLOAT_EQ(clock.TimerTimeInSec, left);
        EXPECT_EQ(TimeScale(), 1) << "the traffic moves on behind the board";

        // The story card still counts as a board being up, so this wait lasts until the card has
        // gone too.
        ASSERT_TRUE(StepUntil([&] { Boards().PressButton(); return !AnyBoardUp(); }, 15));
        EXPECT_FLOAT_EQ(clock.TimerTimeInSec, left) << "the story card held the clock too";
        StepSeconds(1);
        // A small tolerance, because the clock starts again on a frame boundary and not exactly
        // when the second begins.
        EXPECT_NEAR(clock.TimerTimeInSec, left - 1, 0.02f) << "the ride's clock runs once the board has gone";
    }
}

TEST_F(StoryTest, ALevelWonWithLittleTimeLeftWaitsOnItsFinishBoardsAndStaysWon) {
    for (int level : {3, 11}) {
        SCOPED_TRACE("level " + std::to_string(level));
        world = std::make_unique<engine::World>(store, platform);
        game::RegisterScenes(*world, data);
        ClearMarks();
        StartLevel(level);
        Step();
        auto& clock = *world->FindComponent<game::TimerScript>();
        // Enough to outlast the short wait for the first board, but far less than the minute spent
        // reading it.
        clock.TimerTimeInSec = 3;
        CrossTheFinish(gm());
        ASSERT_TRUE(StepUntil([&] { return AnyBoardUp(); }, 1));
        const float left = clock.TimerTimeInSec;
        EXPECT_GT(left, 2);

        // Read slowly: a minute on the first board.
        StepSeconds(60);
        ASSERT_EQ(world->ActiveScene()->name, "Game");
        EXPECT_FLOAT_EQ(clock.TimerTimeInSec, left);
        // Remembers an expiry on any frame along the way. The scene is checked before the clock,
        // since the clock belongs to the level and goes when the level is left.
        bool ranOut = false;
        ASSERT_TRUE(StepUntil(
            [&] {
                if (world->ActiveScene()->name == "Result") return true;
                ranOut = ranOut || clock.HasExpired();
                Boards().PressButton();
                return false;
            },
            30));
        EXPECT_FALSE(ranOut) << "the clock did not run out behind the boards";
        // The outcome is checked too: holding the clock would be of little use if the run were
        // still recorded as failed.
        EXPECT_TRUE(GameManager::lastRun.LevelCompleted);
        EXPECT_EQ(GameManager::lastRun.failReason, game::FailReason::None);
    }
}

TEST_F(StoryTest, AStoryCardReadiesTheRiderBeforeTheRideAndTellsOfTheRoadWonAfterTheFinish) {
    for (int level = 1; level <= 15; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::vector<int> expected = StartLevelForItsBoards(level);
        engine::Button* closeHelp = gm().HelpPanel->FindDescendant("CloseHelpButton")->Get<engine::Button>();

        std::vector<std::pair<int, std::string>> cards;
        auto done = [&] {
            // The caption is read while the card is showing, and a card that stays up over several
            // frames is noted once. Each entry pairs the board with its caption, so the right text
            // on the wrong board fails.
            for (int n = 1; n <= kStoryBoardCount; ++n)
                if (Shown(Board(n).storyObject) && (cards.empty() || cards.back().first != n))
                    cards.emplace_back(n, Board(n).storyObject->FindChild("Caption")->Get<engine::Text>()->text);
            if (closeHelp->IsPressable()) closeHelp->Click();
            Boards().PressButton();
            return cards.size() >= expected.size() && !AnyBoardUp();
        };
        ASSERT_TRUE(StepUntil(done, 40));
        const std::string caption = BoardsComeAtTheFinish(level) ? "ROAD WON" : "GET READY";
        std::vector<std::pair<int, std::string>> want;
        for (int n : expected) want.emplace_back(n, caption);
        // Compared as lists, so the cards must also come in the order of the boards.
        EXPECT_EQ(cards, want);
    }
}

// ---- assets/story.json ----------------------------------------------------------------------

namespace fs = std::filesystem;
using nlohmann::json;

// Works on a private copy of the JSON assets, so the tests can break story.json without touching
// the shipped file.
class StoryDataTest : public ::testing::Test {
protected:
    StoryDataTest() {
        // The process id and the test's name together keep tests that run side by side out of each
        // other's directory.
        dir = fs::temp_directory_path() / ("motobrawl-story-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run with the same process id may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // All the JSON files are copied, because LoadGameData reads a whole directory and would
        // otherwise stop at a missing file before it got to the story.
        for (auto& entry : fs::directory_iterator(game::DefaultAssetDir()))
            if (entry.path().extension() == ".json") fs::copy_file(entry.path(), dir / entry.path().filename());
    }
    ~StoryDataTest() override { fs::remove_all(dir); }
    // Applies one change to the copied story.json, loads the data and returns the error text, or
    // an empty string if loading succeeds. The changed file stays in place, so a caller making
    // several independent changes has to restore it in between.
    std::string LoadError(const std::function<void(json&)>& change) {
        json j;
        {
            // The stream sits in its own block, so the file is closed before it is written again
            // below.
            std::ifstream in(dir / "story.json");
            in >> j;
        }
        change(j);
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // when the loader reads it.
        std::ofstream(dir / "story.json") << j.dump(2);
        try {
            game::LoadGameData(dir.string());
        } catch (const game::DataError& e) {
            // Only a DataError becomes a result; an exception of another kind escapes and fails
            // the test.
            return e.what();
        }
        return "";
    }
    fs::path dir;
};

TEST_F(StoryDataTest, TheShippedStoryHasTwentyBoardsOfTwoShortLines) {
    // Loads the shipped directory itself rather than the copy. The loader checks the length
    // limits, so the loop adds what it does not need to: that the reply differs from the first
    // line.
    game::GameData data = game::LoadGameData(game::DefaultAssetDir());
    ASSERT_EQ(data.story.boards.size(), static_cast<size_t>(kStoryBoardCount));
    for (const game::StoryBoardText& b : data.story.boards) {
        EXPECT_FALSE(b.first.text.empty());
        EXPECT_FALSE(b.reply.text.empty());
        EXPECT_NE(b.first.text, b.reply.text);
    }
}

TEST_F(StoryDataTest, BrokenStoryFilesNameTheFieldAndTheProblem) {
    struct Case { std::function<void(json&)> change; std::string error; };
    // Positions in the messages count from 0, as in the file. The lengths used are just outside
    // the limits, 0 and 65 for a text and 17 for a speaker, and an empty error means the change
    // must be accepted.
    const std::vector<Case> cases = {
        {[](json& j) { j["boards"].erase(19); }, "story.json: boards: needs exactly 20 boards, found 19"},
        {[](json& j) { j.erase("boards"); }, "story.json: boards: missing"},
        {[](json& j) { j["boards"][3]["first"]["text"] = ""; },
         "story.json: boards[3].first.text: must have 1 to 64 characters, found 0"},
        {[](json& j) { j["boards"][7]["reply"]["text"] = std::string(65, 'a'); },
         "story.json: boards[7].reply.text: must have 1 to 64 characters, found 65"},
        {[](json& j) { j["boards"][0]["reply"].erase("speaker"); }, "story.json: boards[0].reply.speaker: missing"},
        {[](json& j) { j["boards"][2]["title"] = 5; }, "story.json: boards[2].title: must be a text, found 5"},
        {[](json& j) { j["boards"][4]["first"] = "Brick"; },
         "story.json: boards[4].first: must be an object, found \"Brick\""},
        {[](json& j) { j["boards"][9]["first"]["speaker"] = std::string(17, 'V'); },
         "story.json: boards[9].first.speaker: must have 1 to 16 characters, found 17"},
        // Limits count characters, not bytes.
        {[](json& j) {
             std::string line;
             // The letter takes two bytes in UTF-8, so the line has 64 characters in 128 bytes:
             // within the limit by characters, far over it by bytes.
             for (int i = 0; i < 64; ++i) line += "é";
             j["boards"][1]["first"]["text"] = line;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Puts the shipped story back before each case, as the case before has left its change in
        // the copy.
        fs::copy_file(game::DefaultAssetDir() + "/story.json", dir / "story.json", fs::copy_options::overwrite_existing);
        EXPECT_EQ(LoadError(c.change), c.error);
    }
}

}  // namespace
