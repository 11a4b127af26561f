/*
 * Implements the tree of objects, the components on them and the operations that can be called by
 * name. SendMessage and InvokeByName look a name up in the component's type; SendMessage then goes
 * through Operation::Call, which checks the argument before invoking. World poses are not stored
 * but worked out by walking up the parents, while the active state is stored per object and pushed
 * down the tree when it changes. Enabling, timers and sequences are passed on to the World.
 */
#include <engine/object.h>
#include <engine/world.h>

#include <engine/log.h>

#include <cassert>
#include <cmath>
#include <mutex>

namespace engine {

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "none";
        case ArgKind::Bool: return "bool";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::Text: return "text";
    }
    return "?";
}

// An object outside the cloned set maps to itself, so a clone keeps its references to things that
// were not copied.
Object* CloneMap::Remap(Object* original) const {
    if (!original) return nullptr;
    auto it = map_.find(original);
    return it == map_.end() ? original : it->second;
}

namespace {
// The numbers are positions in the Arg variant, so its order must agree with this switch, with
// ArgText and with the index tests in Range.
ArgKind KindOf(const Arg& arg) {
    switch (arg.index()) {
        case 1: return ArgKind::Bool;
        case 2: return ArgKind::Int;
        case 3: return ArgKind::Float;
        case 4: return ArgKind::Text;
        default: return ArgKind::None;
    }
}

std::string ArgText(const Arg& arg) {
    switch (arg.index()) {
        case 1: return std::get<bool>(arg) ? "true" : "false";
        case 2: return fmt::format("{}", std::get<int>(arg));
        case 3: return fmt::format("{}", std::get<float>(arg));
        case 4: return fmt::format("\"{}\"", std::get<std::string>(arg));
        default: return "nothing";
    }
}
}  // namespace

// Returns true only if the operation ran. Kinds must match exactly, with no conversion: an Int
// sent to a Float operation is refused. The kind is checked first, so accepts and invoke can rely
// on the type the argument holds.
bool Operation::Call(Component& target, const Arg& arg) const {
    if (KindOf(arg) != this->arg) {
        LogError("{}.{} takes {}, got {}; ignored", owner, name, ArgKindName(this->arg), ArgText(arg));
        return false;
    }
    // A float from a file or a script may be NaN or infinite; no operation can use one.
    const float* number = std::get_if<float>(&arg);
    if (number && !std::isfinite(*number)) {
        LogError("{}.{}: {} is not a finite number; ignored", owner, name, ArgText(arg));
        return false;
    }
    if (accepts && !accepts(target, arg)) {
        LogError("{}.{}: {} is out of range, it takes {}; ignored", owner, name, ArgText(arg), accepted);
        return false;
    }
    invoke(target, arg);
    return true;
}

// Both ends are included, and a second call replaces the first range.
OperationRules& OperationRules::Range(double min, double max) {
    assert((op_.arg == ArgKind::Int || op_.arg == ArgKind::Float) && min <= max && "a range needs a number");
    op_.accepts = [min, max](const Component&, const Arg& a) {
        // Any other kind becomes NaN, which fails both comparisons and is refused.
        const double value = a.index() == 2 ? std::get<int>(a) : a.index() == 3 ? std::get<float>(a) : std::nan("");
        return value >= min && value <= max;
    };
    op_.accepted = fmt::format("{}..{}", min, max);
    return *this;
}

// A new operation has no accepts check, so any argument of the right kind passes, if finite, until
// a rule is set through the returned object.
OperationRules ComponentType::Push(std::string name, ArgKind arg, std::function<void(Component&, const Arg&)> invoke) {
    ops_.push_back({name_, std::move(name), arg, std::move(invoke), nullptr, {}});
    return OperationRules(ops_.back());
}

const Operation* ComponentType::Find(std::string_view name) const {
    for (const Operation& op : ops_)
        if (op.name == name) return &op;
    return nullptr;
}

// Built on the first call, so it is ready even for code that runs before main.
TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

const ComponentType* TypeRegistry::Find(std::string_view name) const {
    for (auto& t : types_)
        if (t->Name() == name) return t.get();
    return nullptr;
}

// ---- Component ----------------------------------------------------------------

World& Component::GetWorld() const { return object_->GetWorld(); }

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before the component is attached and created, only the flag changes and the World is not
    // told.
    if (!object_ || !created_) return;
    if (IsActiveAndEnabled()) GetWorld().Enable(*this);
    else GetWorld().Disable(*this);
}

void Component::ScheduleInvoke(void (Component::*fn)(), const Operation* op, std::string_view name,
                               float seconds) {
    GetWorld().ScheduleInvoke(*this, fn, op, name, seconds);
}

// Only operations without an argument can be scheduled, since none is stored for the later call.
// False means that the name is unknown or its operation takes an argument.
bool Component::InvokeByName(std::string_view name, float seconds) {
    const Operation* op = Type().Find(name);
    if (!op || op->arg != ArgKind::None) return false;
    GetWorld().ScheduleInvoke(*this, nullptr, op, name, seconds);
    return true;
}

void Component::CancelInvoke(std::string_view name) { GetWorld().CancelInvoke(*this, name); }
void Component::CancelAllInvokes() { GetWorld().CancelAllInvokes(*this); }
bool Component::IsInvoking(std::string_view name) const { return GetWorld().IsInvoking(*this, name); }
int Component::StartSequence(Sequence sequence) { return GetWorld().StartSequence(*this, std::move(sequence)); }
void Component::StopAllSequences() { GetWorld().StopSequences(*this); }

// ---- Object -------------------------------------------------------------------

Object::Object(World& world, Scene* scene, std::string name)
    : world_(&world), scene_(scene), name_(std::move(name)) {}

Object::~Object() = default;

// The id is the tag's place in the table. Entries are never removed, so an id holds for the life
// of the process, and "Untagged" is 0.
int Object::TagIdOf(std::string_view tag) {
    // Tags are few and set while scenes are built, so one table for the
    // process, locked for worlds that run side by side, costs nothing.
    static std::mutex lock;
    static std::vector<std::string> tags{"Untagged"};
    std::lock_guard<std::mutex> hold(lock);
    for (size_t i = 0; i < tags.size(); ++i)
        if (tags[i] == tag) return static_cast<int>(i);
    tags.emplace_back(tag);
    return static_cast<int>(tags.size() - 1);
}

void Object::SetTag(std::string tag) {
    // The id must be looked up before the next line moves the text away.
    tagId_ = TagIdOf(tag);
    tag_ = std::move(tag);
}

Object* Object::FindChild(std::string_view name) const {
    for (Object* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// Searches depth first: a match anywhere below the first child is found before a second child of
// that name.
Object* Object::FindDescendant(std::string_view name) const {
    for (Object* c : children_) {
        if (c->name_ == name) return c;
        if (Object* d = c->FindDescendant(name)) return d;
    }
    return nullptr;
}

Object& Object::Root() {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

// An object counts as its own ancestor, which SetParent's check against cycles relies on.
bool Object::IsAncestorOf(const Object& other) const {
    for (const Object* o = &other; o; o = o->parent_)
        if (o == this) return true;
    return false;
}

// The new parent may be neither this object nor one below it, or the walks up the parents would
// never end.
void Object::SetParent(Object* parent, bool keepWorldPose) {
    assert(parent != this && !(parent && IsAncestorOf(*parent)));
    if (parent_ == parent) return;
    // The world pose is read while the old parent is still in place, because these getters go
    // through parent_.
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    ++hierarchyVersion_;
    if (parent_) {
        parent_->children_.push_back(this);
        // An object that already has a scene keeps it under the new parent.
        if (!scene_ && parent_->scene_) scene_ = parent_->scene_;
    }
    if (keepWorldPose) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 ps = parent_ ? parent_->LossyScale() : Vec3::One();
        // World scale 2 under a parent of scale 4 gives local scale 0.5.
        localScale_ = {scale.x / ps.x, scale.y / ps.y, scale.z / ps.z};
    }
    MarkMoved();
    // A root has no parent to take its state from, so joined_ stands in for it.
    if (world_ && !destroyed_) UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : joined_);
}

// Sets only the object's own wish; under an inactive parent it stays inactive until that parent is
// activated.
void Object::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : joined_);
}

void Object::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyed_;
    // Children depend only on this value, so when it is unchanged the walk can stop here.
    if (now == activeInHierarchy_) return;
    // Set before the World is called, so handlers see the new state and a nested call with the
    // same result returns at once.
    activeInHierarchy_ = now;
    if (now) {
        // Parents come alive before their children, as a scene is read top down.
        world_->BringAlive(*this);
        // Walked by index with the size read again each time, so a child added during the walk
        // does not break the loop.
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(true);
    } else {
        // Children go first so a parent's OnDisable still sees them alive.
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(false);
        for (auto& c : components_)
            if (c->live_) world_->Disable(*c);
    }
}

// World poses derive from the ancestors, so a move counts for the whole subtree.
void Object::MarkMoved() {
    ++moveCount_;
    for (Object* c : children_) c->MarkMoved();
}

Vec3 Object::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat Object::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

// Multiplies axis by axis and ignores rotation, so it is only approximate when a rotated object
// sits under a parent scaled unevenly.
Vec3 Object::LossyScale() const {
    return parent_ ? Scale(parent_->LossyScale(), localScale_) : localScale_;
}

void Object::SetPosition(Vec3 world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Object::SetRotation(Quat world) {
    SetLocalRotation(parent_ ? Normalize(parent_->Rotation().Inverse() * world) : world);
}

// Scales, rotates, then shifts, and repeats that in each parent: local x 1 with scale 2, no
// rotation and position 5 gives 7.
Vec3 Object::TransformPoint(Vec3 local) const {
    Vec3 p = localRotation_ * Scale(localScale_, local) + localPosition_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse, outermost parent first: 7 - 5 = 2, and 2 / 2 = 1. No scale
// axis may be zero, as each is a divisor.
Vec3 Object::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vec3 r = localRotation_.Inverse() * (p - localPosition_);
    return {r.x / localScale_.x, r.y / localScale_.y, r.z / localScale_.z};
}

// The object takes ownership. The back pointer and the list entry are set before the World hears
// of the component, so it can already be reached through its object.
Component& Object::Attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    components_.push_back(std::move(c));
    Component& added = *components_.back();
    world_->ComponentAttached(added);
    return added;
}

Component* Object::FindComponent(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->Type().Name() == typeName) return c.get();
    return nullptr;
}

// Returns how many components ran the operation; one that refuses the argument is not counted. The
// index loop allows an operation to attach further components, which are then visited too.
int Object::SendMessage(std::string_view name, const Arg& arg) {
    int count = 0;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (const Operation* op = c.Type().Find(name)) {
            if (op->Call(c, arg)) ++count;
        }
    }
    return count;
}

}  // namespace engine
