#pragma once
// The story boards of a level: twenty two-line dialogues that take the
// rider's control while they are on screen, and their seen marks in the
// progress store. The level controller's story operations (called by
// buttons, the boards' own steps and the level set-up) run here.

#include <game/core/story_data.h>
#include <game/level/story_board_actions.h>

#include <engine/object.h>

#include <array>
#include <vector>

namespace game {

class GameManager;

class StoryBoards : public engine::ComponentOf<StoryBoards>, public StoryBoardActions {
public:
    static constexpr const char* kTypeName = "StoryBoards";

    /// The six scene objects of one board, wired by the scene builder; any may be null.
    struct Board {
        engine::Object* panel = nullptr;
        /// Named DialogTextN (N1 from board 11) in the scene.
        engine::Object* firstLine = nullptr;
        /// Named DialogTextNN (90 + N from board 10) in the scene.
        engine::Object* replyLine = nullptr;
        engine::Object* okButton = nullptr;
        engine::Object* continueButton = nullptr;
        /// The title card between the board and the ride.
        engine::Object* storyObject = nullptr;
    };
    /// Board N at index N − 1.
    std::array<Board, kStoryBoardCount> boards{};
    /// The level whose rider the boards take control from; without one they
    /// only switch their objects and the time scale.
    GameManager* level = nullptr;

    /// Board `board` (1 … 20).
    Board& Of(int board);
    const Board& Of(int board) const;
    /// Progress-store key of board `board`'s seen mark (1 … 20): "popUp" for board 1, "popUpN" for the others.
    static const char* SeenMarkKey(int board);
    /// True while board `board` is on screen: its panel or its story object is shown.
    bool IsUp(int board) const;
    /// Presses the OK or Continue button of a board on screen, as a player would;
    /// false when no such button can be pressed now. For bots and tests.
    bool PressButton();

    void Run(StoryAction action, int board) override;
    void CollectButtons(std::vector<engine::Button*>& out) const override;
    bool IsAnyUp() const override;

private:
    void ShowBoard(int board);
    void PressOk(int board);
    void PressContinue(int board);
    void CloseAlone(int board);
    void CloseBoard(int board);
    void EndBoard(int board);
    void SetTimeOne();
    void SetControl(bool on);
};

}  // namespace game
