#pragma once
// What the level controller asks of the story boards. The boards themselves
// (game/story/story_boards.h) come later in the order of the game's folders,
// so the controller's story operations reach them through this interface.

#include <vector>

namespace engine {
class Button;
}  // namespace engine

namespace game {

/// What one story operation does to its board.
enum class StoryAction {
    None,           ///< the operation exists and does nothing
    Show,           ///< unseen, the board comes up and takes control; seen, it gives control
    FirstLine,      ///< the board's first line is shown
    ShowOk,         ///< the board's OK button is shown
    HideOk,         ///< the board's OK button is hidden
    PressOk,        ///< the reply line and Continue take the place of the first line and OK
    PressContinue,  ///< the board gives way to its story object; time scale 1
    CloseFirst,     ///< board 1's close: marked seen, panel and story object hidden, control back
    Close,          ///< boards 2 and 5's close: marked seen, all hidden but Continue, control back
    Begin,          ///< any board's show, for those whose own show does nothing
    End,            ///< any board's close, for those whose own close does nothing
};

class StoryBoardActions {
public:
    /// Runs `action` on board `board` (1 … 20); a board outside that does nothing.
    virtual void Run(StoryAction action, int board) = 0;
    /// Appends each board's OK and Continue buttons, board by board, as a player meets them.
    virtual void CollectButtons(std::vector<engine::Button*>& out) const = 0;
    /// True while any board is on screen (its panel or its story object), holding the rider.
    virtual bool IsAnyUp() const = 0;

protected:
    ~StoryBoardActions() = default;
};

}  // namespace game
