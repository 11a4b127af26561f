#include <game/story/story_boards.h>

#include <game/combat/bike_control.h>
#include <game/level/game_manager.h>

#include <engine/store.h>
#include <engine/ui.h>
#include <engine/world.h>

#include <cassert>

namespace game {

namespace {

constexpr const char* kSeenMarks[kStoryBoardCount] = {
    "popUp", "popUp2", "popUp3", "popUp4", "popUp5", "popUp6", "popUp7", "popUp8", "popUp9", "popUp10",
    "popUp11", "popUp12", "popUp13", "popUp14", "popUp15", "popUp16", "popUp17", "popUp18", "popUp19", "popUp20",
};

bool IsBoard(int board) { return board >= 1 && board <= kStoryBoardCount; }

void SetShown(engine::Object* object, bool shown) {
    if (object) object->SetActive(shown);
}

}  // namespace

StoryBoards::Board& StoryBoards::Of(int board) {
    assert(IsBoard(board));
    return boards[board - 1];
}

const StoryBoards::Board& StoryBoards::Of(int board) const {
    assert(IsBoard(board));
    return boards[board - 1];
}

const char* StoryBoards::SeenMarkKey(int board) {
    assert(IsBoard(board));
    return kSeenMarks[board - 1];
}

bool StoryBoards::IsUp(int board) const {
    const Board& b = Of(board);
    return (b.panel && b.panel->ActiveSelf()) || (b.storyObject && b.storyObject->ActiveSelf());
}

bool StoryBoards::IsAnyUp() const {
    for (int board = 1; board <= kStoryBoardCount; ++board)
        if (IsUp(board)) return true;
    return false;
}

bool StoryBoards::PressButton() {
    for (const Board& b : boards)
        for (engine::Object* o : {b.okButton, b.continueButton}) {
            engine::Button* button = o ? o->Get<engine::Button>() : nullptr;
            if (button && button->IsPressable()) return button->Click();
        }
    return false;
}

void StoryBoards::CollectButtons(std::vector<engine::Button*>& out) const {
    for (const Board& b : boards)
        for (engine::Object* o : {b.okButton, b.continueButton})
            if (engine::Button* button = o ? o->Get<engine::Button>() : nullptr) out.push_back(button);
}

void StoryBoards::Run(StoryAction action, int board) {
    // The operations' table and their rules hold the board in range; a call
    // from code that does not still changes nothing.
    assert(IsBoard(board));
    if (!IsBoard(board)) return;
    Board& b = Of(board);
    switch (action) {
        case StoryAction::None: break;
        case StoryAction::Show:
        case StoryAction::Begin: ShowBoard(board); break;
        case StoryAction::FirstLine: SetShown(b.firstLine, true); break;
        case StoryAction::ShowOk: SetShown(b.okButton, true); break;
        case StoryAction::HideOk: SetShown(b.okButton, false); break;
        case StoryAction::PressOk: PressOk(board); break;
        case StoryAction::PressContinue: PressContinue(board); break;
        case StoryAction::CloseFirst: CloseAlone(board); break;
        case StoryAction::Close: CloseBoard(board); break;
        case StoryAction::End: EndBoard(board); break;
    }
}

void StoryBoards::SetTimeOne() { GetWorld().GetTime().timeScale = 1; }

void StoryBoards::SetControl(bool on) {
    if (!level || !level->Bike_Control) return;
    // A rider past the finish stays off the throttle, whatever a board closing says.
    if (on && level->Bike_Control->IsFinishTriggered) return;
    level->Bike_Control->activeControl = on;
}

// Show board: a board not seen yet comes up and takes control; a seen one
// stays away and gives control; any other mark leaves everything as it is.
void StoryBoards::ShowBoard(int board) {
    const int mark = GetWorld().GetStore().ReadInt(kSeenMarks[board - 1]);
    Board& b = Of(board);
    if (mark == 0) {
        if (board != 1) SetShown(Of(1).panel, false);
        if (board == 5) {
            SetShown(Of(3).panel, false);
            SetShown(Of(4).panel, false);
        }
        SetShown(b.panel, true);
        SetTimeOne();
        SetControl(false);
    } else if (mark == 1) {
        SetShown(b.panel, false);
        SetTimeOne();
        SetControl(true);
    }
}

// OK pressed. Board 1's own OK leaves board 1 up; every other board's hides it.
void StoryBoards::PressOk(int board) {
    Board& b = Of(board);
    SetShown(b.firstLine, false);
    SetShown(b.replyLine, true);
    SetShown(b.okButton, false);
    SetShown(b.continueButton, true);
    if (board != 1) SetShown(Of(1).panel, false);
}

// Continue pressed. Time runs again, but control stays off until the board closes.
void StoryBoards::PressContinue(int board) {
    Board& b = Of(board);
    SetShown(b.panel, false);
    SetTimeOne();
    SetShown(b.storyObject, true);
    SetShown(b.replyLine, false);
}

// Close of board 1: its lines and buttons stay as they are, under a hidden panel.
void StoryBoards::CloseAlone(int board) {
    GetWorld().GetStore().SetInt(kSeenMarks[board - 1], 1);
    Board& b = Of(board);
    SetShown(b.storyObject, false);
    SetShown(b.panel, false);
    SetTimeOne();
    SetControl(true);
}

// Close of boards 2 and 5: of the board's objects only its Continue button is
// left switched on, under a hidden panel.
void StoryBoards::CloseBoard(int board) {
    GetWorld().GetStore().SetInt(kSeenMarks[board - 1], 1);
    PressOk(board);
    Board& b = Of(board);
    SetShown(b.replyLine, false);
    SetShown(b.storyObject, false);
    SetShown(b.panel, false);
    SetShown(Of(1).panel, false);
    SetTimeOne();
    SetControl(true);
}

void StoryBoards::EndBoard(int board) {
    // Board 3's mark stays unwritten in a level, so board 3 comes up on every ride of its level.
    if (board != 3) GetWorld().GetStore().SetInt(kSeenMarks[board - 1], 1);
    Board& b = Of(board);
    SetShown(b.firstLine, false);
    SetShown(b.replyLine, false);
    SetShown(b.storyObject, false);
    SetShown(b.panel, false);
    SetTimeOne();
    SetControl(true);
}

}  // namespace game
