#pragma once
// Builds the twenty story boards of the "Game" scene under the heads-up
// display and hands them to the level controller.

#include <game/core/story_data.h>

#include <engine/world.h>

namespace game {

class GameManager;

/// Adds a "StoryBoards" root under `canvas` holding, for each board of
/// `story`, its dimmed panel (speaker portraits, the two typed lines, OK and
/// Continue buttons) and its story object, all hidden, plus the director that
/// brings up each level's boards. Sets `gm`'s story boards; call before `gm`
/// comes alive.
void BuildStoryBoards(engine::World& world, engine::Object& canvas, const StoryData& story, GameManager& gm);

}  // namespace game
