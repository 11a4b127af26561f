#pragma once
// Pieces the front-end scenes share, and the one the game scene borrows:
// widgets placed by their layout rectangle, buttons that click, the loading
// overlay and the sound manager with its players.

#include <game/core/game_data.h>

#include <game/frontend/sound_manager.h>

#include <engine/ui.h>
#include <engine/world.h>

#include <string>

namespace game {

/// The sound manager with its eleven players, under `parent` (a root when null).
frontend::SoundManager& BuildSoundManager(engine::World& world, engine::Object* parent = nullptr);

/// An interface object at `rect` inside `parent`.
engine::Object& PlaceRect(engine::World& world, engine::Object* parent, std::string name, const WidgetRect& rect);
engine::Image& PlaceImage(engine::World& world, engine::Object* parent, std::string name, const WidgetRect& rect,
                          engine::Color color);
engine::Text& PlaceText(engine::World& world, engine::Object* parent, std::string name, const WidgetRect& rect,
                        std::string text, int fontSize, engine::Color color = engine::Color::White());
/// A button at `rect` whose first binding plays the click sound of `sound`.
engine::Button& PlaceButton(engine::World& world, engine::Object* parent, std::string name, const WidgetRect& rect,
                            std::string label, engine::Color color, frontend::SoundManager& sound);

/// A full-screen "LOADING..." overlay under `parent`, switched off.
engine::Object& CreateLoadingOverlay(engine::World& world, engine::Object* parent);

}  // namespace game
