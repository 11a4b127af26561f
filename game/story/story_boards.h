#pragma once
// The story boards' objects on the level controller, by board number, for the
// code that builds, plays and checks them. The boards' operations themselves
// are GameManager's (game/level/game_manager.h, story block).

#include <engine/object.h>

namespace game {

class GameManager;

/// The six scene objects of one board, as references to GameManager's fields
/// (storyBoardN, the two DialogText lines, okBtnN, continueN, storyN).
struct StoryBoardObjects {
    engine::Object*& panel;
    engine::Object*& firstLine;
    engine::Object*& replyLine;
    engine::Object*& okButton;
    engine::Object*& continueButton;
    engine::Object*& storyObject;
};

/// Board `board` (1 … 20) of `gm`; valid as long as `gm`.
StoryBoardObjects StoryBoardOf(GameManager& gm, int board);

/// Progress-store key of board `board`'s seen mark (1 … 20): "popUp" for board 1, "popUpN" for the others.
const char* StorySeenMarkKey(int board);

/// True while board `board` is on screen: its panel or its story object is shown.
bool IsStoryBoardUp(GameManager& gm, int board);

/// Presses the OK or Continue button of a board on screen, as a player would;
/// false when no such button can be pressed now. For bots and tests.
bool PressStoryButton(GameManager& gm);

}  // namespace game
