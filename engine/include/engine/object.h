#pragma once
// Scene objects and the components attached to them.
//
// An Object is a named node of a scene: tag, layer, ordered children, an
// active flag and a transform. Components carry the behaviour. The World
// (world.h) owns every object and calls the component hooks in the order its
// frame function shows:
//
//   OnCreate   once, the first time the object is active in the hierarchy
//   OnEnable   every time the component becomes active and enabled
//   OnStart    once, before the component's first frame step
//   OnPhysicsStep, then trigger/collision hooks after the physics world's step,
//     then OnAfterPhysicsStep
//   OnFrameStep
//   delayed calls and step sequences
//   OnDisable / OnDestroy
//
// Switching an object on or off takes effect at once (OnEnable/OnDisable run
// inside SetActive). Destroying waits for the end of the frame.
//
// SetActive inside a physics step or trigger handler is safe, and does this:
// OnEnable/OnDisable run at once; a collider switched off leaves the physics
// world at once, so no side not yet told hears it stay, and each side still
// on hears its exit at the end of that step's events (its record is kept
// until then); a collider switched on takes part from the next step. A
// component switched on for the first time starts before the frame's first
// frame step and takes physics steps from the next frame; one that had
// started before rejoins the pass under way if it comes after the component
// running, in creation order. Destroy inside a handler changes nothing until
// the end of the frame.

#include <engine/math.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class World;
class Object;
class Component;
class Collider;
struct Collision;
struct Scene;
class Sequence;

/// Argument of an operation called by name from data, buttons or scripts.
using Arg = std::variant<std::monostate, bool, int, float, std::string>;

/// The kind of argument an operation takes.
enum class ArgKind { None, Bool, Int, Float, Text };

const char* ArgKindName(ArgKind kind);

/// Maps original objects to their copies while an object tree is copied, so
/// components can point their references at the copy's own parts.
class CloneMap {
public:
    /// The copy of `original`, or `original` itself when it lies outside the copied tree.
    Object* Remap(Object* original) const;
    template <class T> T* Remap(T* component) const;  // defined below Object
    void Add(const Object* original, Object* copy) { map_[original] = copy; }

private:
    std::unordered_map<const Object*, Object*> map_;
};

/// One named operation of a component type. Resolved once (scene build,
/// script parse, button binding); calling it costs one indirect call.
/// Its argument comes from a button, a file or a script, so every call is
/// checked against the operation's kind and accepted values first.
struct Operation {
    /// Name of the component type it belongs to, for the error line.
    std::string owner;
    std::string name;
    ArgKind arg = ArgKind::None;
    /// The operation itself; reached through Call only.
    std::function<void(Component&, const Arg&)> invoke;
    /// The values it takes beyond its kind, asked of the target component; null
    /// takes every value of the kind (every finite one for a float).
    std::function<bool(const Component&, const Arg&)> accepts;
    /// What `accepts` takes, in words for the error line ("1..20", "a page of the menu").
    std::string accepted;

    /// Runs the operation on `target` when `arg` is of its kind and accepted.
    /// Otherwise logs one error line and does nothing; returns whether it ran.
    bool Call(Component& target, const Arg& arg) const;
};

/// Narrows the values a just-registered operation accepts. Valid until the
/// next registration on the same type; use it in the registering statement.
class OperationRules {
public:
    explicit OperationRules(Operation& op) : op_(op) {}
    /// An int or float operation takes only values from `min` to `max`, both included.
    OperationRules& Range(double min, double max);
    /// An int operation takes only the values for which `check` of its target
    /// returns true (a range that depends on the scene); `what` names them for the log.
    template <class T> OperationRules& Accepts(bool (T::*check)(int) const, std::string what);

private:
    Operation& op_;
};

/// A component type's name and its table of operations callable by name.
class ComponentType {
public:
    explicit ComponentType(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    /// The operation called `name`, or null.
    const Operation* Find(std::string_view name) const;
    const std::vector<Operation>& Operations() const { return ops_; }

    /// Registers `fn` under `name`; `fn` takes no argument or one bool, int, float or text.
    /// The returned rules narrow the values an int or float operation takes.
    template <class T> OperationRules Add(std::string name, void (T::*fn)());
    template <class T> OperationRules Add(std::string name, void (T::*fn)(bool));
    template <class T> OperationRules Add(std::string name, void (T::*fn)(int));
    template <class T> OperationRules Add(std::string name, void (T::*fn)(float));
    template <class T> OperationRules Add(std::string name, void (T::*fn)(const std::string&));
    /// Registers `fn` under `name`, taking no argument: for rows of a table
    /// that share one body. `T` is named by the caller (`Add<Type>(…)`).
    template <class T> OperationRules Add(std::string name, std::function<void(T&)> fn);

private:
    OperationRules Push(std::string name, ArgKind arg, std::function<void(Component&, const Arg&)> invoke);
    std::string name_;
    std::vector<Operation> ops_;
};

/// All component types known by name. Filled once at start-up by the game's
/// registration function; read-only afterwards.
class TypeRegistry {
public:
    static TypeRegistry& Get();
    /// The type of T, created on first use; T must have `static constexpr const char* kTypeName`.
    template <class T> ComponentType& Register();
    const ComponentType* Find(std::string_view name) const;
    /// Every type registered so far, in order of registration.
    const std::vector<std::unique_ptr<ComponentType>>& Types() const { return types_; }

private:
    std::vector<std::unique_ptr<ComponentType>> types_;
};

/// A component's operation resolved for calling.
struct BoundOperation {
    Component* target = nullptr;
    const Operation* op = nullptr;
    bool IsValid() const { return target && op; }
    /// Runs the operation when `arg` passes its checks; see Operation::Call.
    bool Call(const Arg& arg = {}) const { return op->Call(*target, arg); }
};

/// Base of every component. Copyable through Clone() when an object template is copied.
class Component {
public:
    Component() = default;
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    /// Registered name of the concrete type, e.g. "GameManager".
    virtual const ComponentType& Type() const = 0;
    virtual std::unique_ptr<Component> Clone() const = 0;

    Object& GetObject() const { return *object_; }
    World& GetWorld() const;

    bool Enabled() const { return enabled_; }
    /// Component-level switch; runs OnEnable/OnDisable when it changes the effective state.
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyed_; }

    /// Runs operation `fn` (named `name` for logs and cancellation) after `seconds` of game time.
    /// Dropped when this component is destroyed or its scene is unloaded.
    template <class T> void Invoke(void (T::*fn)(), std::string_view name, float seconds);
    /// Same, resolving `name` in this component's operation table (for data-driven calls).
    bool InvokeByName(std::string_view name, float seconds);
    /// Drops every pending delayed call named `name` of this component.
    void CancelInvoke(std::string_view name);
    /// Drops every pending delayed call of this component.
    void CancelAllInvokes();
    /// Starts a step sequence owned by this component (see world.h); returns its id.
    int StartSequence(Sequence sequence);
    void StopAllSequences();
    bool IsInvoking(std::string_view name) const;

    // Lifecycle hooks, called by the World only.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    /// Fixed-rate step; `dt` is the fixed step in seconds of game time.
    virtual void OnPhysicsStep(float dt) {}
    /// Every frame, also at time scale 0; `dt` is the scaled frame time in seconds.
    virtual void OnFrameStep(float dt) {}
    /// Every physics step while a collider of this object's body is inside trigger `other`,
    /// or while `other`'s body is inside a trigger of this object.
    virtual void OnTriggerStay(Collider& other) {}
    /// Once, the step after the overlap with `other` ended (or `other` was switched off).
    virtual void OnTriggerExit(Collider& other) {}
    /// A new contact between a body of this object and another collider.
    virtual void OnCollision(const Collision& collision) {}
    /// Every physics step, once that step's trigger and collision hooks have
    /// all run: the place to act on what they reported.
    virtual void OnAfterPhysicsStep(float dt) {}
    virtual void OnDestroy() {}
    /// After a copy: point references into the copied tree at the copy's parts.
    virtual void OnCloned(const CloneMap& map) {}

    /// Step hooks a component type has, as bit flags: the World keeps a list
    /// of live components per hook so idle ones cost nothing per step.
    enum StepHook : unsigned { kFrameHook = 1u << 0, kPhysicsHook = 1u << 1, kAfterPhysicsHook = 1u << 2 };
    /// The hooks this type overrides; a type that cannot tell has them all.
    virtual unsigned StepHooks() const { return kFrameHook | kPhysicsHook | kAfterPhysicsHook; }

private:
    friend class World;
    friend class Object;
    Object* object_ = nullptr;
    uint64_t order_ = 0;      // creation order among the world's components
    bool inStepLists_ = false;  // listed in the World's hook lists (maybe waiting to be dropped)
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable ran and OnDisable has not
    bool destroyed_ = false;
    void ScheduleInvoke(void (Component::*fn)(), const Operation* op, std::string_view name, float seconds);
};

/// CRTP base giving a component its type entry and copy; T declares
/// `static constexpr const char* kTypeName` and may declare
/// `static void RegisterOperations(ComponentType&)`. `Base` is Component or
/// an abstract component such as Collider.
template <class T, class Base = Component>
class ComponentOf : public Base {
public:
    const ComponentType& Type() const override { return StaticType(); }
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
    static ComponentType& StaticType() {
        static ComponentType& type = TypeRegistry::Get().Register<T>();
        return type;
    }
    unsigned StepHooks() const override {
        // A hook still declared by Component was not overridden on the way to
        // T; one that T hides from us counts as overridden.
        unsigned hooks = 0;
        if constexpr (requires { &T::OnFrameStep; }) {
            if constexpr (!std::is_same_v<decltype(&T::OnFrameStep), void (Component::*)(float)>)
                hooks |= Component::kFrameHook;
        } else {
            hooks |= Component::kFrameHook;
        }
        if constexpr (requires { &T::OnPhysicsStep; }) {
            if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)(float)>)
                hooks |= Component::kPhysicsHook;
        } else {
            hooks |= Component::kPhysicsHook;
        }
        if constexpr (requires { &T::OnAfterPhysicsStep; }) {
            if constexpr (!std::is_same_v<decltype(&T::OnAfterPhysicsStep), void (Component::*)(float)>)
                hooks |= Component::kAfterPhysicsHook;
        } else {
            hooks |= Component::kAfterPhysicsHook;
        }
        return hooks;
    }
};

/// A scene object: a node of the hierarchy with a transform and components.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    /// Also keeps the tag's id, so a hot path compares ids instead of texts.
    void SetTag(std::string tag);
    /// The tag as an id: equal ids mean equal tags, for the whole process.
    int TagId() const { return tagId_; }
    /// The id of a tag text, the same one every object with that tag has.
    static int TagIdOf(std::string_view tag);
    /// Layer 0..31, used by ray-cast masks.
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    World& GetWorld() const { return *world_; }
    /// The scene this object belongs to, or null for an object kept alive across loads.
    Scene* GetScene() const { return scene_; }

    // Hierarchy -------------------------------------------------------------
    Object* Parent() const { return parent_; }
    const std::vector<Object*>& Children() const { return children_; }
    Object* Child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    /// Direct child named `name`, or null.
    Object* FindChild(std::string_view name) const;
    /// Descendant at any depth named `name` (depth first), or null.
    Object* FindDescendant(std::string_view name) const;
    Object& Root();
    /// True when `other` is this object or lies below it.
    bool IsAncestorOf(const Object& other) const;
    /// Re-parents, keeping the world pose when `keepWorldPose`.
    void SetParent(Object* parent, bool keepWorldPose = true);

    // Activity --------------------------------------------------------------
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Switches the object on or off at once, running OnEnable/OnDisable below
    /// it; from inside a handler as well (see the top of this file).
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }

    // Transform (positions in world units, rotations as quaternions) ----------
    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; MarkMoved(); }
    void SetLocalRotation(Quat q) { localRotation_ = q; MarkMoved(); }
    void SetLocalScale(Vec3 s) { localScale_ = s; MarkMoved(); }
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 LossyScale() const;
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    /// Local point of this object to world space, and back.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }
    /// Counts transform changes made through the setters; physics uses it to
    /// notice objects moved by game code.
    unsigned MoveCount() const { return moveCount_; }
    /// Counts re-parentings anywhere in the process; unchanged means every
    /// object still has the parents it had when the count was read.
    static unsigned HierarchyVersion() { return hierarchyVersion_; }

    // Components ------------------------------------------------------------
    template <class T, class... Args> T& Add(Args&&... args);
    template <class T> T* Get() const;
    template <class T> T* GetInChildren(bool includeInactive = false) const;
    template <class T> T* GetInParent() const;
    template <class T> void GetAllInChildren(std::vector<T*>& out, bool includeInactive = true) const;
    /// Component whose registered type name is `typeName`, or null.
    Component* FindComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    /// Calls operation `name` on every component of this object that has it; returns how many ran
    /// (a call whose argument its operation refuses logs an error and does not count).
    int SendMessage(std::string_view name, const Arg& arg = {});

private:
    friend class World;
    Object(World& world, Scene* scene, std::string name);
    Component& Attach(std::unique_ptr<Component> c);
    void MarkMoved();
    void UpdateActiveInHierarchy(bool parentActive);

    World* world_;
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int tagId_ = 0;  // "Untagged" is always the first tag
    int layer_ = 0;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set once the object joins the world
    bool destroyed_ = false;
    bool joined_ = false;  // a root that belongs to a live scene (or is kept alive)
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_ = Vec3::One();
    unsigned moveCount_ = 0;
    static inline unsigned hierarchyVersion_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
};

// ---- templates --------------------------------------------------------------

template <class T> T* CloneMap::Remap(T* component) const {
    if (!component) return nullptr;
    Object* copy = Remap(&component->GetObject());
    if (copy == &component->GetObject()) return component;
    return copy->template Get<T>();
}

template <class T> OperationRules ComponentType::Add(std::string name, void (T::*fn)()) {
    return Push(std::move(name), ArgKind::None, [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); });
}
template <class T> OperationRules ComponentType::Add(std::string name, void (T::*fn)(bool)) {
    return Push(std::move(name), ArgKind::Bool,
                [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(std::get<bool>(a)); });
}
template <class T> OperationRules ComponentType::Add(std::string name, void (T::*fn)(int)) {
    return Push(std::move(name), ArgKind::Int,
                [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(std::get<int>(a)); });
}
template <class T> OperationRules ComponentType::Add(std::string name, void (T::*fn)(float)) {
    return Push(std::move(name), ArgKind::Float,
                [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(std::get<float>(a)); });
}
template <class T> OperationRules ComponentType::Add(std::string name, void (T::*fn)(const std::string&)) {
    return Push(std::move(name), ArgKind::Text,
                [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(std::get<std::string>(a)); });
}

template <class T> OperationRules ComponentType::Add(std::string name, std::function<void(T&)> fn) {
    return Push(std::move(name), ArgKind::None, [fn = std::move(fn)](Component& c, const Arg&) { fn(static_cast<T&>(c)); });
}

template <class T> OperationRules& OperationRules::Accepts(bool (T::*check)(int) const, std::string what) {
    op_.accepts = [check](const Component& c, const Arg& a) {
        const int* value = std::get_if<int>(&a);
        return value && (static_cast<const T&>(c).*check)(*value);
    };
    op_.accepted = std::move(what);
    return *this;
}

template <class T> ComponentType& TypeRegistry::Register() {
    for (auto& t : types_)
        if (t->Name() == T::kTypeName) return *t;
    types_.push_back(std::make_unique<ComponentType>(T::kTypeName));
    ComponentType& type = *types_.back();
    if constexpr (requires { T::RegisterOperations(type); }) T::RegisterOperations(type);
    return type;
}

template <class T> void Component::Invoke(void (T::*fn)(), std::string_view name, float seconds) {
    ScheduleInvoke(static_cast<void (Component::*)()>(fn), nullptr, name, seconds);
}

template <class T, class... Args> T& Object::Add(Args&&... args) {
    return static_cast<T&>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
}
template <class T> T* Object::Get() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}
template <class T> T* Object::GetInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = Get<T>()) return t;
    for (Object* child : children_)
        if (T* t = child->GetInChildren<T>(includeInactive)) return t;
    return nullptr;
}
template <class T> T* Object::GetInParent() const {
    for (const Object* o = this; o; o = o->parent_)
        if (T* t = o->Get<T>()) return t;
    return nullptr;
}
template <class T> void Object::GetAllInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Object* child : children_) child->GetAllInChildren<T>(out, includeInactive);
}

}  // namespace engine
