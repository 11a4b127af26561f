/*
 * Builds the interface and mesh objects that scenes are made of, and ties buttons to component
 * operations. The interface helpers stack: CreateButton goes through CreateImage and CreateText,
 * which both go through CreateRect, so a change there reaches them all, while canvases and props
 * are built separately. Objects are created through the World passed in, and no state is kept here
 * between calls.
 */
#include <game/core/widgets.h>

#include <game/core/data_error.h>

namespace game {

namespace {
// The case numbers are the positions of the alternatives in engine::Arg, so the two must change
// together. An index outside 1 to 4 counts as None.
engine::ArgKind KindOf(const engine::Arg& arg) {
    switch (arg.index()) {
        case 1: return engine::ArgKind::Bool;
        case 2: return engine::ArgKind::Int;
        case 3: return engine::ArgKind::Float;
        case 4: return engine::ArgKind::Text;
        default: return engine::ArgKind::None;
    }
}
}  // namespace

engine::ButtonBinding Bind(engine::Component& target, std::string_view operation, engine::Arg arg) {
    const engine::ComponentType& type = target.Type();
    const engine::Operation* op = type.Find(operation);
    if (!op) throw DataError("scene " + target.GetObject().Name() + ": button: " + type.Name() + " has no operation " +
                             std::string(operation));
    // Kinds must match exactly, with no conversion: an operation that takes a Float cannot be
    // bound with an Int. The mistake surfaces when the binding is made, not when the button is
    // pressed.
    if (op->arg != KindOf(arg))
        throw DataError("scene " + target.GetObject().Name() + ": button: " + type.Name() + "." + op->name + " takes " +
                        engine::ArgKindName(op->arg) + ", bound with " + engine::ArgKindName(KindOf(arg)));
    // The binding keeps the address of target, which must therefore outlive its use. arg is moved
    // only here, after KindOf has read it.
    return {{&target, op}, std::move(arg)};
}

namespace {

engine::Object& MakeCanvas(engine::World& world, engine::Object* parent, std::string name, int drawOrder) {
    engine::Object& canvas = world.CreateObject(std::move(name), parent);
    auto& rect = canvas.Add<engine::RectTransform>();
    // Anchor and pivot name the same corner, so the rectangle extends from there by the full
    // reference resolution.
    rect.anchor = {0, 0};
    rect.pivot = {0, 0};
    rect.size = engine::kReferenceResolution;
    rect.drawOrder = drawOrder;
    return canvas;
}

}  // namespace

engine::Object& CreateCanvas(engine::World& world, std::string name) {
    return MakeCanvas(world, nullptr, std::move(name), 0);
}

engine::Object& CreateCanvasUnder(engine::World& world, engine::Object& parent, std::string name, int drawOrder) {
    return MakeCanvas(world, &parent, std::move(name), drawOrder);
}

engine::Object& CreateRect(engine::World& world, engine::Object* parent, std::string name, engine::Vec2 anchor,
                           engine::Vec2 position, engine::Vec2 size, engine::Vec2 pivot) {
    engine::Object& o = world.CreateObject(std::move(name), parent);
    auto& rect = o.Add<engine::RectTransform>();
    rect.anchor = anchor;
    rect.pivot = pivot;
    rect.anchoredPosition = position;
    rect.size = size;
    return o;
}

engine::Image& CreateImage(engine::World& world, engine::Object* parent, std::string name, engine::Vec2 anchor,
                           engine::Vec2 position, engine::Vec2 size, engine::Color color) {
    engine::Object& o = CreateRect(world, parent, std::move(name), anchor, position, size);
    auto& image = o.Add<engine::Image>();
    image.color = color;
    return image;
}

engine::Text& CreateText(engine::World& world, engine::Object* parent, std::string name, engine::Vec2 anchor,
                         engine::Vec2 position, engine::Vec2 size, std::string text, int fontSize, engine::Color color) {
    engine::Object& o = CreateRect(world, parent, std::move(name), anchor, position, size);
    auto& t = o.Add<engine::Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.color = color;
    return t;
}

engine::Button& CreateButton(engine::World& world, engine::Object* parent, std::string name, engine::Vec2 anchor,
                             engine::Vec2 position, engine::Vec2 size, std::string label, engine::Color color) {
    engine::Image& image = CreateImage(world, parent, std::move(name), anchor, position, size, color);
    // The button joins the image on one object, so both share a single rectangle.
    engine::Object& o = image.GetObject();
    // The label is a child centred in the button and given the same size. An empty label creates
    // no child.
    if (!label.empty()) CreateText(world, &o, "Label", {0.5f, 0.5f}, {0, 0}, size, std::move(label), 28);
    return o.Add<engine::Button>();
}

engine::Object& CreateProp(engine::World& world, engine::Object* parent, std::string name, std::string mesh,
                           engine::Vec3 position, engine::Vec3 scale, engine::Color color) {
    engine::Object& o = world.CreateObject(std::move(name), parent);
    // Position and scale are local, so under a parent they are relative to it.
    o.SetLocalPosition(position);
    o.SetLocalScale(scale);
    auto& r = o.Add<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.color = color;
    return o;
}

}  // namespace game
