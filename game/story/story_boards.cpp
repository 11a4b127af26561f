// The story boards of the level controller: twenty two-line dialogues that
// take the rider's control while they are on screen, and their seen marks in
// the progress store. Buttons, the boards' own steps (story_director.cpp) and
// the level set-up call the operations by name.

#include <game/level/game_manager.h>
#include <game/story/story_boards.h>
#include <game/core/story_data.h>

#include <game/combat/bike_control.h>

#include <engine/store.h>
#include <engine/ui.h>
#include <engine/world.h>

#include <cassert>

namespace game {

namespace {

using Field = engine::Object* GameManager::*;

struct BoardFields {
    Field panel, firstLine, replyLine, okButton, continueButton, storyObject;
};

// Board N at index N − 1. The line names follow the scene's own rule: first
// lines DialogTextN (N1 from board 11), reply lines DialogTextNN (90 + N from board 10).
constexpr BoardFields kBoards[kStoryBoardCount] = {
    {&GameManager::storyBoard1, &GameManager::DialogText1, &GameManager::DialogText11, &GameManager::okBtn1, &GameManager::continue1, &GameManager::story1},
    {&GameManager::storyBoard2, &GameManager::DialogText2, &GameManager::DialogText22, &GameManager::okBtn2, &GameManager::continue2, &GameManager::story2},
    {&GameManager::storyBoard3, &GameManager::DialogText3, &GameManager::DialogText33, &GameManager::okBtn3, &GameManager::continue3, &GameManager::story3},
    {&GameManager::storyBoard4, &GameManager::DialogText4, &GameManager::DialogText44, &GameManager::okBtn4, &GameManager::continue4, &GameManager::story4},
    {&GameManager::storyBoard5, &GameManager::DialogText5, &GameManager::DialogText55, &GameManager::okBtn5, &GameManager::continue5, &GameManager::story5},
    {&GameManager::storyBoard6, &GameManager::DialogText6, &GameManager::DialogText66, &GameManager::okBtn6, &GameManager::continue6, &GameManager::story6},
    {&GameManager::storyBoard7, &GameManager::DialogText7, &GameManager::DialogText77, &GameManager::okBtn7, &GameManager::continue7, &GameManager::story7},
    {&GameManager::storyBoard8, &GameManager::DialogText8, &GameManager::DialogText88, &GameManager::okBtn8, &GameManager::continue8, &GameManager::story8},
    {&GameManager::storyBoard9, &GameManager::DialogText9, &GameManager::DialogText99, &GameManager::okBtn9, &GameManager::continue9, &GameManager::story9},
    {&GameManager::storyBoard10, &GameManager::DialogText10, &GameManager::DialogText100, &GameManager::okBtn10, &GameManager::continue10, &GameManager::story10},
    {&GameManager::storyBoard11, &GameManager::DialogText111, &GameManager::DialogText101, &GameManager::okBtn11, &GameManager::continue11, &GameManager::story11},
    {&GameManager::storyBoard12, &GameManager::DialogText121, &GameManager::DialogText102, &GameManager::okBtn12, &GameManager::continue12, &GameManager::story12},
    {&GameManager::storyBoard13, &GameManager::DialogText131, &GameManager::DialogText103, &GameManager::okBtn13, &GameManager::continue13, &GameManager::story13},
    {&GameManager::storyBoard14, &GameManager::DialogText141, &GameManager::DialogText104, &GameManager::okBtn14, &GameManager::continue14, &GameManager::story14},
    {&GameManager::storyBoard15, &GameManager::DialogText151, &GameManager::DialogText105, &GameManager::okBtn15, &GameManager::continue15, &GameManager::story15},
    {&GameManager::storyBoard16, &GameManager::DialogText161, &GameManager::DialogText106, &GameManager::okBtn16, &GameManager::continue16, &GameManager::story16},
    {&GameManager::storyBoard17, &GameManager::DialogText171, &GameManager::DialogText107, &GameManager::okBtn17, &GameManager::continue17, &GameManager::story17},
    {&GameManager::storyBoard18, &GameManager::DialogText181, &GameManager::DialogText108, &GameManager::okBtn18, &GameManager::continue18, &GameManager::story18},
    {&GameManager::storyBoard19, &GameManager::DialogText191, &GameManager::DialogText109, &GameManager::okBtn19, &GameManager::continue19, &GameManager::story19},
    {&GameManager::storyBoard20, &GameManager::DialogText201, &GameManager::DialogText110, &GameManager::okBtn20, &GameManager::continue20, &GameManager::story20},
};

constexpr const char* kSeenMarks[kStoryBoardCount] = {
    "popUp", "popUp2", "popUp3", "popUp4", "popUp5", "popUp6", "popUp7", "popUp8", "popUp9", "popUp10",
    "popUp11", "popUp12", "popUp13", "popUp14", "popUp15", "popUp16", "popUp17", "popUp18", "popUp19", "popUp20",
};

bool IsBoard(int board) { return board >= 1 && board <= kStoryBoardCount; }

StoryBoardObjects Board(GameManager& gm, int board) {
    const BoardFields& f = kBoards[board - 1];
    return {gm.*f.panel, gm.*f.firstLine, gm.*f.replyLine, gm.*f.okButton, gm.*f.continueButton, gm.*f.storyObject};
}

void SetShown(engine::Object* object, bool shown) {
    if (object) object->SetActive(shown);
}

void SetTimeOne(GameManager& gm) { gm.GetWorld().GetTime().timeScale = 1; }

void SetControl(GameManager& gm, bool on) {
    if (!gm.Bike_Control) return;
    // A rider past the finish stays off the throttle, whatever a board closing says.
    if (on && gm.Bike_Control->IsFinishTriggered) return;
    gm.Bike_Control->activeControl = on;
}

// Show board: a board not seen yet comes up and takes control; a seen one
// stays away and gives control; any other mark leaves everything as it is.
void ShowBoard(GameManager& gm, int board) {
    const int mark = gm.GetWorld().GetStore().ReadInt(kSeenMarks[board - 1]);
    StoryBoardObjects b = Board(gm, board);
    if (mark == 0) {
        if (board != 1) SetShown(gm.storyBoard1, false);
        if (board == 5) {
            SetShown(gm.storyBoard3, false);
            SetShown(gm.storyBoard4, false);
        }
        SetShown(b.panel, true);
        SetTimeOne(gm);
        SetControl(gm, false);
    } else if (mark == 1) {
        SetShown(b.panel, false);
        SetTimeOne(gm);
        SetControl(gm, true);
    }
}

void PressOk(GameManager& gm, int board) {
    StoryBoardObjects b = Board(gm, board);
    SetShown(b.firstLine, false);
    SetShown(b.replyLine, true);
    SetShown(b.okButton, false);
    SetShown(b.continueButton, true);
    if (board != 1) SetShown(gm.storyBoard1, false);
}

void PressContinue(GameManager& gm, int board) {
    StoryBoardObjects b = Board(gm, board);
    SetShown(b.panel, false);
    SetTimeOne(gm);
    SetShown(b.storyObject, true);
    SetShown(b.replyLine, false);
}

// Close of boards 2 and 5: of the board's objects only its Continue button is
// left switched on, under a hidden panel.
void CloseBoard(GameManager& gm, int board) {
    gm.GetWorld().GetStore().SetInt(kSeenMarks[board - 1], 1);
    PressOk(gm, board);
    StoryBoardObjects b = Board(gm, board);
    SetShown(b.replyLine, false);
    SetShown(b.storyObject, false);
    SetShown(b.panel, false);
    SetShown(gm.storyBoard1, false);
    SetTimeOne(gm);
    SetControl(gm, true);
}

}  // namespace

StoryBoardObjects StoryBoardOf(GameManager& gm, int board) {
    assert(IsBoard(board));
    return Board(gm, board);
}

const char* StorySeenMarkKey(int board) {
    assert(IsBoard(board));
    return kSeenMarks[board - 1];
}

bool IsStoryBoardUp(GameManager& gm, int board) {
    StoryBoardObjects b = StoryBoardOf(gm, board);
    return (b.panel && b.panel->ActiveSelf()) || (b.storyObject && b.storyObject->ActiveSelf());
}

bool PressStoryButton(GameManager& gm) {
    for (int board = 1; board <= kStoryBoardCount; ++board) {
        StoryBoardObjects b = Board(gm, board);
        for (engine::Object* o : {b.okButton, b.continueButton}) {
            engine::Button* button = o ? o->Get<engine::Button>() : nullptr;
            if (button && button->IsPressable()) return button->Click();
        }
    }
    return false;
}

void GameManager::RegisterStoryOperations(engine::ComponentType& type) {
    type.Add("showStoryBoard1", &GameManager::showStoryBoard1);
    type.Add("showStoryBoard2", &GameManager::showStoryBoard2);
    type.Add("showStoryBoard3", &GameManager::showStoryBoard3);
    type.Add("showStoryBoard4", &GameManager::showStoryBoard4);
    type.Add("showStoryBoard5", &GameManager::showStoryBoard5);
    type.Add("showStoryBoard6", &GameManager::showStoryBoard6);
    type.Add("showStoryBoard7", &GameManager::showStoryBoard7);
    type.Add("showStoryBoard8", &GameManager::showStoryBoard8);
    type.Add("showStoryBoard9", &GameManager::showStoryBoard9);
    type.Add("showStoryBoard10", &GameManager::showStoryBoard10);
    type.Add("dialog1Dispaly", &GameManager::dialog1Dispaly);
    type.Add("dialog2Dispaly", &GameManager::dialog2Dispaly);
    type.Add("dialog3Dispaly", &GameManager::dialog3Dispaly);
    type.Add("dialog4Dispaly", &GameManager::dialog4Dispaly);
    type.Add("dialog5Dispaly", &GameManager::dialog5Dispaly);
    type.Add("dialog6Dispaly", &GameManager::dialog6Dispaly);
    type.Add("dialog7Dispaly", &GameManager::dialog7Dispaly);
    type.Add("dialog8Dispaly", &GameManager::dialog8Dispaly);
    type.Add("dialog9Dispaly", &GameManager::dialog9Dispaly);
    type.Add("dialog10Dispaly", &GameManager::dialog10Dispaly);
    type.Add("enableOK1", &GameManager::enableOK1);
    type.Add("disableOK1", &GameManager::disableOK1);
    type.Add("disableLipTalk1", &GameManager::disableLipTalk1);
    type.Add("disableLipTalk2", &GameManager::disableLipTalk2);
    type.Add("disableLipTalk3", &GameManager::disableLipTalk3);
    type.Add("disableLipTalk4", &GameManager::disableLipTalk4);
    type.Add("disableLipTalk5", &GameManager::disableLipTalk5);
    type.Add("disableLipTalk6", &GameManager::disableLipTalk6);
    type.Add("disableLipTalk7", &GameManager::disableLipTalk7);
    type.Add("disableLipTalk8", &GameManager::disableLipTalk8);
    type.Add("disableLipTalk9", &GameManager::disableLipTalk9);
    type.Add("disableLipTalk10", &GameManager::disableLipTalk10);
    type.Add("disableLipTalk11", &GameManager::disableLipTalk11);
    type.Add("disableLipTalk12", &GameManager::disableLipTalk12);
    type.Add("disableLipTalk13", &GameManager::disableLipTalk13);
    type.Add("disableLipTalk14", &GameManager::disableLipTalk14);
    type.Add("disableLipTalk15", &GameManager::disableLipTalk15);
    type.Add("disableLipTalk16", &GameManager::disableLipTalk16);
    type.Add("disableLipTalk17", &GameManager::disableLipTalk17);
    type.Add("disableLipTalk18", &GameManager::disableLipTalk18);
    type.Add("disableLipTalk19", &GameManager::disableLipTalk19);
    type.Add("disableLipTalk20", &GameManager::disableLipTalk20);
    type.Add("story1Continue", &GameManager::story1Continue);
    type.Add("story2Continue", &GameManager::story2Continue);
    type.Add("story3Continue", &GameManager::story3Continue);
    type.Add("story4Continue", &GameManager::story4Continue);
    type.Add("story5Continue", &GameManager::story5Continue);
    type.Add("story6Continue", &GameManager::story6Continue);
    type.Add("story7Continue", &GameManager::story7Continue);
    type.Add("story8Continue", &GameManager::story8Continue);
    type.Add("story9Continue", &GameManager::story9Continue);
    type.Add("story10Continue", &GameManager::story10Continue);
    type.Add("story11Continue", &GameManager::story11Continue);
    type.Add("story12Continue", &GameManager::story12Continue);
    type.Add("story13Continue", &GameManager::story13Continue);
    type.Add("story14Continue", &GameManager::story14Continue);
    type.Add("story15Continue", &GameManager::story15Continue);
    type.Add("story16Continue", &GameManager::story16Continue);
    type.Add("story17Continue", &GameManager::story17Continue);
    type.Add("story18Continue", &GameManager::story18Continue);
    type.Add("story19Continue", &GameManager::story19Continue);
    type.Add("story20Continue", &GameManager::story20Continue);
    type.Add("HideStoryBoard1", &GameManager::HideStoryBoard1);
    type.Add("HideStoryBoard2", &GameManager::HideStoryBoard2);
    type.Add("HideStoryBoard3", &GameManager::HideStoryBoard3);
    type.Add("HideStoryBoard4", &GameManager::HideStoryBoard4);
    type.Add("HideStoryBoard5", &GameManager::HideStoryBoard5);
    type.Add("HideStoryBoard6", &GameManager::HideStoryBoard6);
    type.Add("HideStoryBoard7", &GameManager::HideStoryBoard7);
    type.Add("HideStoryBoard8", &GameManager::HideStoryBoard8);
    type.Add("HideStoryBoard9", &GameManager::HideStoryBoard9);
    type.Add("HideStoryBoard10", &GameManager::HideStoryBoard10);
    type.Add("HideStoryBoard11", &GameManager::HideStoryBoard11);
    type.Add("HideStoryBoard12", &GameManager::HideStoryBoard12);
    type.Add("HideStoryBoard13", &GameManager::HideStoryBoard13);
    type.Add("HideStoryBoard14", &GameManager::HideStoryBoard14);
    type.Add("HideStoryBoard15", &GameManager::HideStoryBoard15);
    type.Add("HideStoryBoard16", &GameManager::HideStoryBoard16);
    type.Add("HideStoryBoard17", &GameManager::HideStoryBoard17);
    type.Add("HideStoryBoard18", &GameManager::HideStoryBoard18);
    type.Add("HideStoryBoard19", &GameManager::HideStoryBoard19);
    type.Add("HideStoryBoard20", &GameManager::HideStoryBoard20);
    type.Add("BeginStoryBoard", &GameManager::BeginStoryBoard).Range(1, kStoryBoardCount);
    type.Add("EndStoryBoard", &GameManager::EndStoryBoard).Range(1, kStoryBoardCount);
}

// Show board. Only boards 2, 3 and 5 have one that acts; the others come up
// through BeginStoryBoard.
void GameManager::showStoryBoard1() {}
void GameManager::showStoryBoard2() { ShowBoard(*this, 2); }
void GameManager::showStoryBoard3() { ShowBoard(*this, 3); }
void GameManager::showStoryBoard4() {}
void GameManager::showStoryBoard5() { ShowBoard(*this, 5); }
void GameManager::showStoryBoard6() {}
void GameManager::showStoryBoard7() {}
void GameManager::showStoryBoard8() {}
void GameManager::showStoryBoard9() {}
void GameManager::showStoryBoard10() {}

// First line.
void GameManager::dialog1Dispaly() { SetShown(Board(*this, 1).firstLine, true); }
void GameManager::dialog2Dispaly() { SetShown(Board(*this, 2).firstLine, true); }
void GameManager::dialog3Dispaly() { SetShown(Board(*this, 3).firstLine, true); }
void GameManager::dialog4Dispaly() { SetShown(Board(*this, 4).firstLine, true); }
void GameManager::dialog5Dispaly() { SetShown(Board(*this, 5).firstLine, true); }
void GameManager::dialog6Dispaly() { SetShown(Board(*this, 6).firstLine, true); }
void GameManager::dialog7Dispaly() { SetShown(Board(*this, 7).firstLine, true); }
void GameManager::dialog8Dispaly() { SetShown(Board(*this, 8).firstLine, true); }
void GameManager::dialog9Dispaly() { SetShown(Board(*this, 9).firstLine, true); }
void GameManager::dialog10Dispaly() { SetShown(Board(*this, 10).firstLine, true); }

void GameManager::enableOK1() { SetShown(okBtn1, true); }
void GameManager::disableOK1() { SetShown(okBtn1, false); }

// OK pressed. Board 1's own OK leaves board 1 up; every other board's hides it.
void GameManager::disableLipTalk1() { PressOk(*this, 1); }
void GameManager::disableLipTalk2() { PressOk(*this, 2); }
void GameManager::disableLipTalk3() { PressOk(*this, 3); }
void GameManager::disableLipTalk4() { PressOk(*this, 4); }
void GameManager::disableLipTalk5() { PressOk(*this, 5); }
void GameManager::disableLipTalk6() { PressOk(*this, 6); }
void GameManager::disableLipTalk7() { PressOk(*this, 7); }
void GameManager::disableLipTalk8() { PressOk(*this, 8); }
void GameManager::disableLipTalk9() { PressOk(*this, 9); }
void GameManager::disableLipTalk10() { PressOk(*this, 10); }
void GameManager::disableLipTalk11() { PressOk(*this, 11); }
void GameManager::disableLipTalk12() { PressOk(*this, 12); }
void GameManager::disableLipTalk13() { PressOk(*this, 13); }
void GameManager::disableLipTalk14() { PressOk(*this, 14); }
void GameManager::disableLipTalk15() { PressOk(*this, 15); }
void GameManager::disableLipTalk16() { PressOk(*this, 16); }
void GameManager::disableLipTalk17() { PressOk(*this, 17); }
void GameManager::disableLipTalk18() { PressOk(*this, 18); }
void GameManager::disableLipTalk19() { PressOk(*this, 19); }
void GameManager::disableLipTalk20() { PressOk(*this, 20); }

// Continue pressed. Time runs again, but control stays off until the board closes.
void GameManager::story1Continue() { PressContinue(*this, 1); }
void GameManager::story2Continue() { PressContinue(*this, 2); }
void GameManager::story3Continue() { PressContinue(*this, 3); }
void GameManager::story4Continue() { PressContinue(*this, 4); }
void GameManager::story5Continue() { PressContinue(*this, 5); }
void GameManager::story6Continue() { PressContinue(*this, 6); }
void GameManager::story7Continue() { PressContinue(*this, 7); }
void GameManager::story8Continue() { PressContinue(*this, 8); }
void GameManager::story9Continue() { PressContinue(*this, 9); }
void GameManager::story10Continue() { PressContinue(*this, 10); }
void GameManager::story11Continue() { PressContinue(*this, 11); }
void GameManager::story12Continue() { PressContinue(*this, 12); }
void GameManager::story13Continue() { PressContinue(*this, 13); }
void GameManager::story14Continue() { PressContinue(*this, 14); }
void GameManager::story15Continue() { PressContinue(*this, 15); }
void GameManager::story16Continue() { PressContinue(*this, 16); }
void GameManager::story17Continue() { PressContinue(*this, 17); }
void GameManager::story18Continue() { PressContinue(*this, 18); }
void GameManager::story19Continue() { PressContinue(*this, 19); }
void GameManager::story20Continue() { PressContinue(*this, 20); }

// Close board. Only boards 1, 2 and 5 have one that acts; the others close
// through EndStoryBoard.
void GameManager::HideStoryBoard1() {
    GetWorld().GetStore().SetInt(kSeenMarks[0], 1);
    SetShown(story1, false);
    SetShown(storyBoard1, false);
    SetTimeOne(*this);
    SetControl(*this, true);
}
void GameManager::HideStoryBoard2() { CloseBoard(*this, 2); }
void GameManager::HideStoryBoard3() {}
void GameManager::HideStoryBoard4() {}
void GameManager::HideStoryBoard5() { CloseBoard(*this, 5); }
void GameManager::HideStoryBoard6() {}
void GameManager::HideStoryBoard7() {}
void GameManager::HideStoryBoard8() {}
void GameManager::HideStoryBoard9() {}
void GameManager::HideStoryBoard10() {}
void GameManager::HideStoryBoard11() {}
void GameManager::HideStoryBoard12() {}
void GameManager::HideStoryBoard13() {}
void GameManager::HideStoryBoard14() {}
void GameManager::HideStoryBoard15() {}
void GameManager::HideStoryBoard16() {}
void GameManager::HideStoryBoard17() {}
void GameManager::HideStoryBoard18() {}
void GameManager::HideStoryBoard19() {}
void GameManager::HideStoryBoard20() {}

void GameManager::BeginStoryBoard(int board) {
    assert(IsBoard(board));
    if (IsBoard(board)) ShowBoard(*this, board);
}

void GameManager::EndStoryBoard(int board) {
    assert(IsBoard(board));
    if (!IsBoard(board)) return;
    // Board 3's mark stays unwritten in a level, so board 3 comes up on every ride of its level.
    if (board != 3) GetWorld().GetStore().SetInt(kSeenMarks[board - 1], 1);
    StoryBoardObjects b = Board(*this, board);
    SetShown(b.firstLine, false);
    SetShown(b.replyLine, false);
    SetShown(b.storyObject, false);
    SetShown(b.panel, false);
    SetTimeOne(*this);
    SetControl(*this, true);
}

}  // namespace game
