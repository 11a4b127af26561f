#pragma once
// Small helpers the scene builders share: interface objects and button
// bindings resolved by operation name once, when the scene is built.

#include <engine/render.h>
#include <engine/ui.h>
#include <engine/world.h>

#include <string_view>

namespace game {

/// Resolves `operation` on `target` for a button; throws DataError when the
/// operation does not exist or takes another kind of argument than `arg`.
engine::ButtonBinding Bind(engine::Component& target, std::string_view operation, engine::Arg arg = {});

/// An interface object with a rectangle under `parent` (the canvas when null).
engine::Object& CreateRect(engine::World& world, engine::Object* parent, std::string name, engine::Vec2 anchor,
                           engine::Vec2 position, engine::Vec2 size, engine::Vec2 pivot = {0.5f, 0.5f});
engine::Image& CreateImage(engine::World& world, engine::Object* parent, std::string name, engine::Vec2 anchor,
                           engine::Vec2 position, engine::Vec2 size, engine::Color color);
engine::Text& CreateText(engine::World& world, engine::Object* parent, std::string name, engine::Vec2 anchor,
                         engine::Vec2 position, engine::Vec2 size, std::string text, int fontSize,
                         engine::Color color = engine::Color::White());
engine::Button& CreateButton(engine::World& world, engine::Object* parent, std::string name, engine::Vec2 anchor,
                             engine::Vec2 position, engine::Vec2 size, std::string label, engine::Color color);

/// A full-screen root for interface objects.
engine::Object& CreateCanvas(engine::World& world, std::string name = "Canvas");
/// A canvas under `parent` (a kept-alive object, so it goes where its parent
/// goes): a root rectangle of its own, drawn at `drawOrder` among the canvases.
engine::Object& CreateCanvasUnder(engine::World& world, engine::Object& parent, std::string name, int drawOrder);

/// An object drawing mesh `mesh` at a position.
engine::Object& CreateProp(engine::World& world, engine::Object* parent, std::string name, std::string mesh,
                           engine::Vec3 position, engine::Vec3 scale, engine::Color color);

}  // namespace game
