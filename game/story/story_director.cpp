#include <game/story/story_director.h>

#include <game/level/game_manager.h>
#include <game/story/story_boards.h>
#include <game/story/text_typer.h>

#include <engine/world.h>

namespace game {

namespace {

// An event of the board when it is bound, else the object switched by hand.
void RunEvent(const engine::BoundOperation& event, engine::Object* object, bool shown) {
    if (event.IsValid()) event.Call();
    else if (object) object->SetActive(shown);
}

}  // namespace

void StoryBoardPlayer::OnEnable() {
    if (played_) return;
    played_ = true;
    typer_ = firstLine ? firstLine->Get<TextTyper>() : nullptr;
    engine::Sequence steps;
    steps.Then([this] { RunEvent(hideOk, okButton, false); })
        .Wait(lineDelay)
        .Then([this] { RunEvent(showFirstLine, firstLine, true); })
        .Until([this] { return IsLineDone(); })
        .Wait(okDelay)
        // OK pressed early (by a script) has already moved the board on.
        .Then([this] {
            if (firstLine && firstLine->ActiveSelf()) RunEvent(showOk, okButton, true);
        });
    StartSequence(std::move(steps));
}

bool StoryBoardPlayer::IsLineDone() const {
    return !firstLine || !firstLine->ActiveSelf() || !typer_ || typer_->IsComplete();
}

void StoryCard::OnEnable() {
    StartSequence(engine::Sequence().Wait(duration).Then([this] {
        for (const engine::ButtonBinding& b : onEnd)
            if (b.op.IsValid()) b.op.Call(b.arg);
    }));
}

std::vector<int> StoryDirector::BoardsOfLevel(int level) {
    if (level == 1) return {1};
    if (level == 2 || level == 5) return {};
    if (level >= 3 && level <= 10) return {level};
    // The last five levels end with a second board, the gang's side of the story.
    if (level >= 11 && level <= 15) return {level, level + 5};
    return {};
}

bool StoryDirector::IsFinishBoard(int board) {
    // Board 1 comes after level 1's controls help, boards 2 and 5 with their
    // levels' set-up; every other board is brought up at a finish.
    return board >= 1 && board <= kStoryBoardCount && board != 1 && board != 2 && board != 5;
}

void StoryDirector::OnStart() {
    if (!manager) return;
    const int level = manager->SelLevel;
    const std::vector<int> boards = BoardsOfLevel(level);
    if (boards.empty()) return;

    engine::Sequence steps;
    engine::Object* help = manager->HelpPanel;
    if (level == 1 && help) {
        // Board 1 waits for the controls help, which freezes the game and
        // gives control back when closed; the board then takes it again.
        steps.Until([help] { return help->ActiveSelf(); }).Until([help] { return !help->ActiveSelf(); }).Wait(boardGap);
    } else {
        // The later levels' boards tell what the win meant: they come up once
        // the finish is crossed with the target met. A board runs game time
        // (time scale 1), so the completion that the finish scheduled would
        // open the results over it: they are held from the finish until the
        // last board has been answered.
        GameManager* gm = manager;
        steps.Until([gm] { return gm->LevelCompleted; }).Then([this] { HoldResults(true); }).Wait(boardGap);
    }
    for (size_t i = 0; i < boards.size(); ++i) {
        const int board = boards[i];
        if (i > 0) steps.Wait(boardGap);
        steps.Then([this, board] { manager->BeginStoryBoard(board); })
            .Until([this, board] { return !storyBoards || !storyBoards->IsUp(board); });
    }
    steps.Then([this] { HoldResults(false); });
    StartSequence(std::move(steps));
}

void StoryDirector::HoldResults(bool hold) {
    if (!manager || hold == holdingResults_) return;
    holdingResults_ = hold;
    if (hold) manager->HoldResults();
    else manager->ReleaseResults();
}

}  // namespace game
