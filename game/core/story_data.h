#pragma once
// The dialogue of the twenty story boards, read from assets/story.json with
// the other scene data (game/core/game_data.cpp checks the limits below).

#include <string>
#include <vector>

namespace game {

/// Number of story boards; board N is element N − 1 of StoryData::boards.
inline constexpr int kStoryBoardCount = 20;
/// Longest dialogue line, in characters: short enough to read at a glance.
inline constexpr int kStoryLineMaxLength = 64;
/// Longest speaker name and story-card title, in characters.
inline constexpr int kStorySpeakerMaxLength = 16;
inline constexpr int kStoryTitleMaxLength = 32;

/// One line of a board and who says it.
struct StoryLine {
    std::string speaker;  ///< shown under the speaker's portrait
    std::string text;     ///< typed out letter by letter when the line comes up
};

/// A board's two lines and the title its story object shows.
struct StoryBoardText {
    std::string title;
    StoryLine first;  ///< the board's first line
    StoryLine reply;  ///< the line that answers it, after OK
};

struct StoryData {
    std::vector<StoryBoardText> boards;  ///< board N at index N − 1, kStoryBoardCount of them
};

}  // namespace game
