#pragma once
// What runs the story boards between their buttons: the steps a board plays
// by itself once it is up, the story object that closes its board, and the
// director that brings up each level's boards.
//
// Which boards a level opens with:
//   level 1       board 1, once the controls help has been closed
//   levels 2, 5   boards 2 and 5, started by the level set-up itself
//   levels 3-10   board N, once the level is won at the finish
//   levels 11-15  board N, then board N + 5, once the level is won
// The boards at the finish hold the results back from the finish until the
// last of them has been answered, and leave the rider off the throttle when
// they close.
// Every board ends in a close that gives control back with time scale 1:
// HideStoryBoard1, 2 and 5 for their boards, EndStoryBoard for the rest.

#include <engine/object.h>
#include <engine/ui.h>

#include <vector>

namespace game {

class GameManager;
class StoryBoards;
class TextTyper;

/// On a board's panel: the board's own steps, played the first time the panel
/// comes up, as an animation would: the OK button is hidden, the first line
/// comes up after a beat, and the OK button once the line is typed out.
class StoryBoardPlayer : public engine::ComponentOf<StoryBoardPlayer> {
public:
    static constexpr const char* kTypeName = "StoryBoardPlayer";

    /// Seconds of game time from the panel coming up to its first line.
    float lineDelay = 0.4f;
    /// Seconds of game time from the first line typed out to the OK button.
    float okDelay = 0.2f;
    engine::Object* firstLine = nullptr;
    engine::Object* okButton = nullptr;
    /// The board's operations standing in for the animation's events; where
    /// one is not bound (the board has no such operation) the object is
    /// switched directly.
    engine::BoundOperation hideOk, showFirstLine, showOk;

    void OnEnable() override;

private:
    bool IsLineDone() const;

    bool played_ = false;
    const TextTyper* typer_ = nullptr;
};

/// On a board's story object: shown when Continue is pressed, it ends its
/// board after `duration` seconds of game time by running `onEnd`.
class StoryCard : public engine::ComponentOf<StoryCard> {
public:
    static constexpr const char* kTypeName = "StoryCard";

    /// Seconds of game time the story object stays up.
    float duration = 2;
    /// The board's close operation, resolved when the scene is built.
    std::vector<engine::ButtonBinding> onEnd;

    void OnEnable() override;
};

/// On the boards' root: brings up the boards of the level being played that
/// the level set-up leaves alone (see the table at the top of this file).
class StoryDirector : public engine::ComponentOf<StoryDirector> {
public:
    static constexpr const char* kTypeName = "StoryDirector";

    GameManager* manager = nullptr;
    /// The boards it brings up, to see when each has gone.
    const StoryBoards* storyBoards = nullptr;
    /// Seconds of game time between one board's end and the next board or the help's close.
    /// Game time, so no board comes up (and unpauses the game) behind the pause menu.
    float boardGap = 0.5f;

    /// The boards this director brings up on `level`, in order.
    static std::vector<int> BoardsOfLevel(int level);
    /// True for a board shown once its level is won at the finish; false for
    /// those shown before the ride (1, 2 and 5) and for numbers outside 1 … 20.
    static bool IsFinishBoard(int board);

    void OnStart() override;

private:
    /// Takes or gives back this director's hold on the level's results (at most one).
    void HoldResults(bool hold);

    bool holdingResults_ = false;
};

}  // namespace game
