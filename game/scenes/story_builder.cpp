#include <game/scenes/story_builder.h>

#include <game/core/widgets.h>
#include <game/core/game_data.h>

#include <game/level/game_manager.h>
#include <game/story/story_boards.h>
#include <game/story/story_director.h>
#include <game/story/text_typer.h>

#include <engine/audio.h>

#include <iterator>
#include <string>

namespace game {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::World;

constexpr Vec2 kCentre{0.5f, 0.5f};

// Stand-in portraits: one colour per speaker, the same on every board.
Color PortraitColor(const std::string& speaker) {
    static constexpr Color kPalette[] = {
        {0.95f, 0.55f, 0.15f, 1}, {0.25f, 0.7f, 0.35f, 1}, {0.55f, 0.55f, 0.6f, 1},
        {0.8f, 0.2f, 0.2f, 1},    {0.55f, 0.3f, 0.75f, 1}, {0.2f, 0.5f, 0.85f, 1},
    };
    unsigned hash = 0;
    for (unsigned char c : speaker) hash = hash * 31 + c;
    return kPalette[hash % std::size(kPalette)];
}

// A dialogue line: the typed text, with its speaker's portrait and name to its left.
Object& BuildLine(World& world, Object& box, std::string name, const StoryLine& line, engine::AudioSource& typingSound) {
    engine::Text& text = CreateText(world, &box, std::move(name), kCentre, {80, 30}, {660, 120}, line.text, 30);
    text.align = engine::TextAlign::Left;
    Object& o = text.GetObject();
    o.Add<TextTyper>().typingSnd = &typingSound;
    engine::Image& portrait = CreateImage(world, &o, "Portrait", {0, 0.5f}, {-100, 0}, {130, 130}, PortraitColor(line.speaker));
    CreateText(world, &portrait.GetObject(), "Initial", kCentre, {0, 0}, {130, 130}, line.speaker.substr(0, 1), 72,
               Color{0.1f, 0.1f, 0.1f, 1});
    CreateText(world, &portrait.GetObject(), "Name", {0.5f, 0}, {0, -25}, {200, 30}, line.speaker, 24);
    o.SetActive(false);
    return o;
}

void BuildBoard(World& world, Object& root, int n, const StoryBoardText& text, GameManager& gm,
                StoryBoards::Board& board, engine::AudioSource& typingSound) {
    const std::string number = std::to_string(n);

    // The panel dims the road; the dialogue box sits low so the bike stays in
    // view, and narrow enough to leave the side buttons clear.
    engine::Image& panel = CreateImage(world, &root, "storyBoard" + number, kCentre, {0, 0}, engine::kReferenceResolution,
                                       Color{0, 0, 0, 0.6f});
    Object& box = CreateImage(world, &panel.GetObject(), "DialogBox", {0.5f, 0}, {0, 170}, {900, 260},
                              Color{0.08f, 0.08f, 0.12f, 0.92f})
                      .GetObject();
    // The lines carry the names of their fields: DialogTextN, or N and 1 from
    // board 11, for the first line; N twice, or 90 + N from board 10, for the reply.
    Object& first = BuildLine(world, box, "DialogText" + number + (n >= 11 ? "1" : ""), text.first, typingSound);
    Object& reply = BuildLine(world, box, "DialogText" + (n <= 9 ? number + number : std::to_string(90 + n)), text.reply,
                              typingSound);

    engine::Button& ok = CreateButton(world, &box, "okBtn" + number, {1, 0}, {-110, 50}, {160, 64}, "OK",
                                      Color{0.1f, 0.7f, 0.3f, 1});
    ok.onClick.push_back(Bind(gm, "disableLipTalk" + number));
    ok.GetObject().SetActive(false);
    engine::Button& next = CreateButton(world, &box, "continue" + number, {1, 0}, {-130, 50}, {220, 64}, "CONTINUE",
                                        Color{0.2f, 0.45f, 0.9f, 1});
    next.onClick.push_back(Bind(gm, "story" + number + "Continue"));
    next.GetObject().SetActive(false);

    auto& player = panel.GetObject().Add<StoryBoardPlayer>();
    player.firstLine = &first;
    player.okButton = &ok.GetObject();
    // Only boards 1 to 10 have a first-line operation, and only board 1 OK-button ones.
    if (n <= 10) player.showFirstLine = Bind(gm, "dialog" + number + "Dispaly").op;
    if (n == 1) {
        player.hideOk = Bind(gm, "disableOK1").op;
        player.showOk = Bind(gm, "enableOK1").op;
    }
    panel.GetObject().SetActive(false);

    // The story object: a title card between the board and the ride.
    engine::Image& card = CreateImage(world, &root, "story" + number, kCentre, {0, 80}, {1280, 170}, Color{0, 0, 0, 0.75f});
    CreateText(world, &card.GetObject(), "Title", kCentre, {0, 20}, {1200, 80}, text.title, 56, Color{1, 0.6f, 0.1f, 1});
    // Before the ride the card readies the rider; after the finish it stands
    // over the stopped bike on the road just won, before the results.
    CreateText(world, &card.GetObject(), "Caption", kCentre, {0, -45}, {1200, 40},
               StoryDirector::IsFinishBoard(n) ? "ROAD WON" : "GET READY", 26);
    auto& ending = card.GetObject().Add<StoryCard>();
    // Boards 1, 2 and 5 close through their own operation; the others' close does nothing.
    if (n == 1 || n == 2 || n == 5) ending.onEnd.push_back(Bind(gm, "HideStoryBoard" + number));
    else ending.onEnd.push_back(Bind(gm, "EndStoryBoard", n));
    card.GetObject().SetActive(false);

    board.panel = &panel.GetObject();
    board.firstLine = &first;
    board.replyLine = &reply;
    board.okButton = &ok.GetObject();
    board.continueButton = &next.GetObject();
    board.storyObject = &card.GetObject();
}

}  // namespace

void BuildStoryBoards(World& world, Object& canvas, const StoryData& story, GameManager& gm) {
    if (story.boards.size() != static_cast<size_t>(kStoryBoardCount))
        throw DataError("story.json: boards: the scene needs " + std::to_string(kStoryBoardCount) + " boards, found " +
                        std::to_string(story.boards.size()));
    Object& root = CreateRect(world, &canvas, "StoryBoards", kCentre, {0, 0}, engine::kReferenceResolution);
    auto& typingSound = root.Add<engine::AudioSource>();
    typingSound.clip = &world.GetAudio().Clip("typing");
    auto& boards = root.Add<StoryBoards>();
    boards.level = &gm;
    gm.storyBoards = &boards;
    for (int n = 1; n <= kStoryBoardCount; ++n)
        BuildBoard(world, root, n, story.boards[n - 1], gm, boards.Of(n), typingSound);
    auto& director = root.Add<StoryDirector>();
    director.manager = &gm;
    director.storyBoards = &boards;
}

}  // namespace game
