// The physics world on Bullet: registration, structure, pose sync, the step
// and its events.
//
// What this file assumes of the World's frame (engine/src/core/world.cpp):
// per fixed step it runs the components' OnPhysicsStep, Step(dt) and
// DispatchEvents(), in that order, with nothing in between. Step() starts
// with the refresh SyncFromObjects() does, so poses, settings and colliders
// changed by game code anywhere before the Bullet step are seen by it, and
// the frame pays for one refresh per step.
//
// Registration (a component's OnEnable/OnDisable) only records; Bullet
// objects are made lazily by Rebuild() before anything reads them, because a
// body's OnEnable may come before or after the OnEnable of the colliders it
// gathers. Nothing here runs inside a Bullet callback except the ray walk,
// which only reads, and the trigger overlap test, which only reads and
// records the pair.

#include "physics_internal.h"

#include <engine/world.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace physics_detail {

namespace {

// A contact or overlap begins when the shapes are this close (world units)
// and lasts while Bullet keeps a point within its breaking threshold; the gap
// keeps resting contacts from flickering into new collisions.
constexpr float kBeginDistance = 0.001f;
constexpr float kKeepDistance = 0.02f;
// Bullet multiplies the two sides' friction: two colliders meet at about 0.56.
constexpr float kFriction = 0.75f;

btVector3 HalfExtents(Vec3 size, Vec3 scale) {
    Vec3 s = Scale(size, scale);
    return {std::max(std::fabs(s.x) * 0.5f, 1e-3f), std::max(std::fabs(s.y) * 0.5f, 1e-3f),
            std::max(std::fabs(s.z) * 0.5f, 1e-3f)};
}

std::unique_ptr<btBoxShape> MakeBox(const btVector3& halfExtents, ColliderRec& owner) {
    auto shape = std::make_unique<btBoxShape>(halfExtents);
    // Bullet's margin sits inside the box; keep it small for thin boxes.
    const float thinnest = std::min({halfExtents.x(), halfExtents.y(), halfExtents.z()});
    shape->setMargin(std::min(0.04f, 0.25f * thinnest));
    shape->setUserPointer(&owner);
    return shape;
}

bool SameHalfExtents(const btBoxShape& shape, const btVector3& halfExtents) {
    return shape.getHalfExtentsWithMargin() == halfExtents;
}

// Pose of `o` in the frame of its ancestor `body`, the body's own scale applied.
void RelativePose(const Object& o, const Object& body, Vec3& position, Quat& rotation, Vec3& scale) {
    position = {};
    rotation = {};
    scale = Vec3::One();
    for (const Object* p = &o; p && p != &body; p = p->Parent()) {
        position = p->LocalRotation() * Scale(p->LocalScale(), position) + p->LocalPosition();
        rotation = p->LocalRotation() * rotation;
        scale = Scale(p->LocalScale(), scale);
    }
    Vec3 bodyScale = body.LossyScale();
    position = Scale(bodyScale, position);
    scale = Scale(bodyScale, scale);
}

btTransform BoxTransform(Vec3 position, Quat rotation, Vec3 scale, Vec3 center) {
    rotation = Normalize(rotation);
    return btTransform(ToBt(rotation), ToBt(position + rotation * Scale(scale, center)));
}

bool SameTransform(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis()[0] == b.getBasis()[0] &&
           a.getBasis()[1] == b.getBasis()[1] && a.getBasis()[2] == b.getBasis()[2];
}

btTransform Shifted(const btTransform& relative, Vec3 com) {
    btTransform t = relative;
    t.setOrigin(t.getOrigin() - ToBt(com));
    return t;
}

int Depth(const Object& o) {
    int d = 0;
    for (const Object* p = o.Parent(); p; p = p->Parent()) ++d;
    return d;
}

bool IsLive(const ColliderRec* c) { return c->registered && c->collider; }

Object* ReceiverOf(Collider& c) {
    RigidBody* body = c.AttachedBody();
    return body ? &body->GetObject() : &c.GetObject();
}

template <class F> void Notify(Object* o, F&& f) {
    if (!o) return;
    const auto& components = o->Components();
    // By index: a handler may add components.
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c->IsActiveAndEnabled()) f(*c);
    }
}

bool KeyLess(const Pair& a, const Pair& b) { return a.key < b.key || (a.key == b.key && a.distance < b.distance); }

bool HasKey(const std::vector<Pair>& sorted, uint64_t key) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
                               [](const Pair& p, uint64_t k) { return p.key < k; });
    return it != sorted.end() && it->key == key;
}

uint64_t MakeKey(uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; }

// Slab test of a ray against a box of half extents `h` placed at `t`; a ray
// that starts inside the box does not hit it.
bool RayBox(const btTransform& t, const btVector3& h, const btVector3& from, const btVector3& dir, float maxT,
            float& hitT, btVector3& normal) {
    const btVector3 o = t.invXform(from);
    const btVector3 d = t.getBasis().transpose() * dir;
    if (std::fabs(o.x()) <= h.x() && std::fabs(o.y()) <= h.y() && std::fabs(o.z()) <= h.z()) return false;
    float enter = 0, leave = maxT, sign = 0;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        float s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > enter) {
            enter = t1;
            axis = i;
            sign = s;
        }
        leave = std::min(leave, t2);
        if (enter > leave) return false;
    }
    if (axis < 0) return false;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    normal = t.getBasis() * n;
    hitT = enter;
    return true;
}

// Walks the broadphase candidates along a ray and keeps the nearest box hit,
// leaving out one object, triggers on request and colliders whose object's
// layer is not in the mask. Every shape is a box, so the test is exact.
struct RayWalk : btBroadphaseRayCallback {
    RayWalk(const btVector3& from, const btVector3& to, uint32_t mask, bool ignoreTriggers,
            const btCollisionObject* ignore, RayResult& out)
        : from(from), mask(mask), ignoreTriggers(ignoreTriggers), ignore(ignore), out(out) {
        length = (to - from).length();
        dir = (to - from) / length;
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = length;
        best = length;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == ignore) return true;
        if (ignoreTriggers && (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return true;
        if (object->getUserIndex() == kColliderObject) {
            Test(object, object->getWorldTransform(), object->getCollisionShape());
        } else if (object->getUserIndex() == kBodyObject && object->getCollisionShape()->isCompound()) {
            auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                Test(object, object->getWorldTransform() * compound->getChildTransform(i), compound->getChildShape(i));
        }
        return true;
    }

    void Test(const btCollisionObject* object, const btTransform& t, const btCollisionShape* shape) {
        auto* rec = static_cast<ColliderRec*>(shape->getUserPointer());
        if (!rec || !rec->collider || shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return;
        const int layer = rec->collider->GetObject().Layer();
        if (layer < 0 || layer > 31 || !(mask & (1u << layer))) return;
        float t0;
        btVector3 n;
        if (!RayBox(t, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), from, dir, best, t0, n))
            return;
        // Ties go to the first registered collider, so the answer does not depend on the tree.
        if (t0 == best && out.rec && out.rec->id < rec->id) return;
        best = t0;
        m_lambda_max = t0;
        out.rec = rec;
        out.object = object;
        out.fraction = t0 / length;
        out.normal = n;
    }

    btVector3 from, dir;
    float length = 0, best = 0;
    uint32_t mask;
    bool ignoreTriggers;
    const btCollisionObject* ignore;
    RayResult& out;
};

// Separation of two boxes (half extents `ha`, `hb` placed at `ta`, `tb`)
// along the axes that can part them: negative while they overlap, and never
// more than their true distance when they do not.
float BoxSeparation(const btTransform& ta, const btVector3& ha, const btTransform& tb, const btVector3& hb) {
    const btMatrix3x3& a = ta.getBasis();
    const btMatrix3x3& b = tb.getBasis();
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    btVector3 axesA[3] = {a.getColumn(0), a.getColumn(1), a.getColumn(2)};
    btVector3 axesB[3] = {b.getColumn(0), b.getColumn(1), b.getColumn(2)};
    float worst = -BT_LARGE_FLOAT;
    auto along = [&](const btVector3& axis) {
        const float ra = ha.x() * std::fabs(axesA[0].dot(axis)) + ha.y() * std::fabs(axesA[1].dot(axis)) +
                         ha.z() * std::fabs(axesA[2].dot(axis));
        const float rb = hb.x() * std::fabs(axesB[0].dot(axis)) + hb.y() * std::fabs(axesB[1].dot(axis)) +
                         hb.z() * std::fabs(axesB[2].dot(axis));
        worst = std::max(worst, std::fabs(d.dot(axis)) - ra - rb);
    };
    for (const btVector3& axis : axesA) along(axis);
    for (const btVector3& axis : axesB) along(axis);
    for (const btVector3& u : axesA)
        for (const btVector3& v : axesB) {
            const btVector3 cross = u.cross(v);
            const float length = cross.length();
            if (length > 1e-5f) along(cross / length);  // parallel edges are covered by the face axes
        }
    return worst;
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const bool t0 = o0->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    const bool t1 = o1->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (!t0 && !t1) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // Trigger against trigger reports nothing; a body's own triggers ignore it.
    if (t0 && t1) return;
    if (!o0->checkCollideWith(o1) || !o1->checkCollideWith(o0)) return;
    static_cast<Dispatcher&>(dispatcher).owner.TestTriggerPair(t0 ? *o0 : *o1, t0 ? *o1 : *o0);
}

}  // namespace

Dispatcher::Dispatcher(btCollisionConfiguration* config, WorldImpl& owner)
    : btCollisionDispatcher(config), owner(owner) {
    setNearCallback(NearCallback);
}

// ---- lifetime -------------------------------------------------------------------

WorldImpl::WorldImpl() : dispatcher(&config, *this), world(&dispatcher, &broadphase, &solver, &config) {
    world.setGravity(ToBt(gravity));
    // Static objects sleep and keep their bounds until we move them; Bullet
    // would otherwise recompute every one of them each step.
    world.setForceUpdateAllAabbs(false);
}

WorldImpl::~WorldImpl() {
    for (auto& j : joints) {
        ReleaseJoint(*j);
        j->component->link_.Clear();
    }
    for (auto& c : colliders) {
        UnplaceCollider(*c);
        if (c->collider) c->collider->link_.Clear();
    }
    for (auto& c : retired)
        if (c->collider) c->collider->link_.Clear();
    for (auto& b : bodies) {
        if (b->inWorld) world.removeRigidBody(b->body.get());
        b->component->link_.Clear();
    }
    for (WheelCollider* w : wheels) w->link_.Clear();
}

// ---- registration -----------------------------------------------------------------

void WorldImpl::AddCollider(Collider& c) {
    if (c.link_.rec) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = &c;
    rec->id = nextId++;
    c.link_.rec = rec.get();
    c.link_.owner = this;
    colliders.push_back(std::move(rec));
    structureDirty = true;
}

void WorldImpl::RemoveCollider(Collider& c) {
    ColliderRec* rec = c.link_.rec;
    if (!rec) return;
    c.link_.rec = nullptr;
    rec->registered = false;
    UnplaceCollider(*rec);
    for (const Pair& p : overlaps)
        if ((p.a == rec || p.b == rec) && IsLive(p.a == rec ? p.b : p.a)) pendingExits.push_back(p);
    auto it = std::find_if(colliders.begin(), colliders.end(), [&](auto& r) { return r.get() == rec; });
    retired.push_back(std::move(*it));
    colliders.erase(it);
}

void WorldImpl::ForgetCollider(Collider& c) {
    RemoveCollider(c);
    for (auto& r : retired)
        if (r->collider == &c) r->collider = nullptr;
    c.link_.Clear();
}

void WorldImpl::AddBody(RigidBody& b) {
    if (b.link_.rec) return;
    auto rec = std::make_unique<BodyRec>();
    rec->component = &b;
    rec->id = nextId++;
    b.link_.rec = rec.get();
    b.link_.owner = this;
    bodies.push_back(std::move(rec));
    FlagCollidersBelow(b.GetObject());
    structureDirty = true;
}

void WorldImpl::RemoveBody(RigidBody& b, bool objectAlive) {
    BodyRec* rec = b.link_.rec;
    if (!rec) return;
    b.link_.rec = nullptr;
    b.pendingVelocity_ = {};
    b.pendingAngularVelocity_ = {};
    for (auto& j : joints)
        if (j->bodyA == rec || j->bodyB == rec) ReleaseJoint(*j);
    if (rec->inWorld) world.removeRigidBody(rec->body.get());
    rec->inWorld = false;
    std::vector<ColliderRec*> owned = rec->solids;
    owned.insert(owned.end(), rec->triggers.begin(), rec->triggers.end());
    for (ColliderRec* c : owned) {
        UnplaceCollider(*c);
        c->needsPlacing = true;
    }
    if (objectAlive) FlagCollidersBelow(b.GetObject());
    std::erase(writeOrder, rec);
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](auto& r) { return r.get() == rec; });
    bodies.erase(it);
    structureDirty = true;
}

void WorldImpl::AddJoint(FixedJoint& j) {
    if (j.link_.rec) return;
    auto rec = std::make_unique<JointRec>();
    rec->component = &j;
    j.link_.rec = rec.get();
    j.link_.owner = this;
    joints.push_back(std::move(rec));
    structureDirty = true;
}

void WorldImpl::RemoveJoint(FixedJoint& j) {
    JointRec* rec = j.link_.rec;
    if (!rec) return;
    ReleaseJoint(*rec);
    j.link_.Clear();
    std::erase_if(joints, [&](auto& r) { return r.get() == rec; });
}

void WorldImpl::AddWheel(WheelCollider& w) {
    if (w.link_.owner) return;
    w.link_.owner = this;
    wheels.push_back(&w);
}

void WorldImpl::RemoveWheel(WheelCollider& w) {
    if (!w.link_.owner) return;
    w.link_.Clear();
    w.grounded_ = false;
    w.hit_ = {};
    std::erase(wheels, &w);
}

// ---- structure --------------------------------------------------------------------

void WorldImpl::FlagCollidersBelow(const Object& object) {
    std::vector<Collider*> found;
    object.GetAllInChildren<Collider>(found, false);
    for (Collider* c : found)
        if (c->link_.rec) c->link_.rec->needsPlacing = true;
}

BodyRec* WorldImpl::FindBodyFor(const Object& object) const {
    for (const Object* o = &object; o; o = o->Parent())
        if (RigidBody* rb = o->Get<RigidBody>()) return rb->link_.rec;
    return nullptr;
}

bool WorldImpl::OwnerChanged(ColliderRec& c, const BodyRec* owner) const {
    // Walking up to the owning body costs a type check per component per
    // level, and moving colliders (spinning coins, a leaning rider) ask every
    // step; the owner can only change when something was re-parented.
    if (c.hierarchyVersion == Object::HierarchyVersion()) return false;
    if (FindBodyFor(c.collider->GetObject()) != owner) return true;
    c.hierarchyVersion = Object::HierarchyVersion();
    return false;
}

BodyRec* WorldImpl::FindRegistered(const RigidBody* body) const {
    // Compared by address only: `body` may point at a component already deleted.
    for (auto& b : bodies)
        if (b->component == body) return b.get();
    return nullptr;
}

void WorldImpl::Refresh() {
    Rebuild();
    SyncPoses();
    Rebuild();  // a collider whose scale changed is placed again
    for (auto& b : bodies) ApplyBodySettings(*b);
    for (auto& j : joints) UpdateJoint(*j);
    if (!(ToBt(gravity) == world.getGravity())) {
        world.setGravity(ToBt(gravity));
        for (auto& b : bodies)
            if (b->body && !b->kinematic) b->body->activate();
    }
}

void WorldImpl::Rebuild() {
    if (!structureDirty) return;
    structureDirty = false;
    for (auto& b : bodies)
        if (!b->body) CreateBody(*b);
    for (auto& c : colliders)
        if (c->needsPlacing) {
            UnplaceCollider(*c);
            PlaceCollider(*c);
        }
    for (auto& b : bodies)
        if (b->shapeDirty) RebuildShape(*b);
    for (auto& j : joints) UpdateJoint(*j);
    writeOrder.clear();
    for (auto& b : bodies) {
        b->depth = Depth(b->component->GetObject());
        writeOrder.push_back(b.get());
    }
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const BodyRec* a, const BodyRec* b) { return a->depth < b->depth; });
}

void WorldImpl::PlaceCollider(ColliderRec& c) {
    c.needsPlacing = false;
    auto* box = dynamic_cast<const BoxCollider*>(c.collider);
    if (!box) return;
    const Object& o = c.collider->GetObject();
    c.box = box;
    c.trigger = c.collider->isTrigger;
    c.center = box->center;
    c.size = box->size;
    c.moveCount = o.MoveCount();
    c.hierarchyVersion = Object::HierarchyVersion();
    BodyRec* owner = FindBodyFor(o);
    c.body = owner;
    if (owner && !owner->body) CreateBody(*owner);

    btTransform world;
    if (owner) {
        Vec3 p, s;
        Quat q;
        RelativePose(o, owner->component->GetObject(), p, q, s);
        c.shape = MakeBox(HalfExtents(box->size, s), c);
        c.relative = BoxTransform(p, q, s, box->center);
        world = ObjectTransform(*owner) * c.relative;
    } else {
        c.shape = MakeBox(HalfExtents(box->size, o.LossyScale()), c);
        world = BoxTransform(o.Position(), o.Rotation(), o.LossyScale(), box->center);
    }

    if (owner && !c.trigger) {
        auto at = std::lower_bound(owner->solids.begin(), owner->solids.end(), c.id,
                                   [](const ColliderRec* r, uint32_t id) { return r->id < id; });
        owner->solids.insert(at, &c);
        owner->shapeDirty = true;
        structureDirty = true;
    } else {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        c.object->setWorldTransform(world);
        c.object->setInterpolationWorldTransform(world);
        c.object->setUserPointer(&c);
        c.object->setUserIndex(kColliderObject);
        c.object->setFriction(kFriction);
        int group = kGroupStatic, mask = kMaskStatic;
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (c.trigger) {
            flags = btCollisionObject::CF_NO_CONTACT_RESPONSE |
                    (owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
            group = owner ? kGroupBodyTrigger : kGroupStaticTrigger;
            mask = owner ? kMaskBodyTrigger : kMaskStaticTrigger;
            if (owner) {
                // A trigger riding on a body stays awake, so Bullet follows it.
                c.object->setActivationState(DISABLE_DEACTIVATION);
                owner->triggers.push_back(&c);
                c.object->setIgnoreCollisionCheck(owner->body.get(), true);
            }
        }
        c.object->setCollisionFlags(flags);
        if (!owner) c.object->setActivationState(ISLAND_SLEEPING);
        this->world.addCollisionObject(c.object.get(), group, mask);
    }
    c.placed = true;
}

void WorldImpl::UnplaceCollider(ColliderRec& c) {
    if (!c.placed) return;
    c.placed = false;
    if (c.object) {
        world.removeCollisionObject(c.object.get());
        c.object.reset();
        c.shape.reset();
    }
    if (BodyRec* b = c.body) {
        if (c.trigger) {
            std::erase(b->triggers, &c);
        } else {
            std::erase(b->solids, &c);
            b->oldShapes.push_back(std::move(c.shape));
            b->shapeDirty = true;
            structureDirty = true;
        }
    }
    c.body = nullptr;
    c.box = nullptr;
}

void WorldImpl::CreateBody(BodyRec& b) {
    RigidBody& rb = *b.component;
    Object& o = rb.GetObject();
    b.kinematic = rb.isKinematic;
    b.gravity = rb.useGravity;
    b.mass = rb.mass;
    b.com = rb.centerOfMass;
    b.constraints = rb.constraints;
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &b.emptyShape, btVector3(0, 0, 0));
    info.m_friction = kFriction;
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyObject);
    // A dynamic body at rest sleeps (Bullet's deactivation) until a contact
    // wakes it or game code moves it, pushes it or changes its settings: every
    // such path here and in the RigidBody calls wakes it. Kinematic bodies
    // follow their objects every step and stay awake.
    b.body->setActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    Quat q = Normalize(o.Rotation());
    btTransform t(ToBt(q), ToBt(o.Position() + q * b.com));
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    if (!b.kinematic) {
        b.body->setLinearVelocity(ToBt(rb.pendingVelocity_));
        b.body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
    }
    b.moveCount = o.MoveCount();
    b.shapeDirty = true;
    structureDirty = true;
}

void WorldImpl::RebuildShape(BodyRec& b) {
    b.shapeDirty = false;
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
    std::unique_ptr<btCompoundShape> old = std::move(b.compound);
    if (b.solids.empty()) {
        b.body->setCollisionShape(&b.emptyShape);
    } else {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (ColliderRec* c : b.solids) b.compound->addChildShape(Shifted(c->relative, b.com), c->shape.get());
        b.body->setCollisionShape(b.compound.get());
    }
    old.reset();
    b.oldShapes.clear();
    UpdateMassProperties(b);
    AddToWorld(b);
    for (ColliderRec* c : b.triggers) c->object->setIgnoreCollisionCheck(b.body.get(), true);
}

void WorldImpl::AddToWorld(BodyRec& b) {
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setFlags(b.gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
    world.addRigidBody(&body, b.kinematic ? kGroupKinematic : kGroupDynamic,
                       b.kinematic ? kMaskKinematic : kMaskDynamic);
    if (!b.gravity) body.setGravity(btVector3(0, 0, 0));
    UpdateFactors(b);
    b.inWorld = true;
}

void WorldImpl::UpdateFactors(BodyRec& b) {
    uint32_t c = b.constraints;
    b.body->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1,
                                      c & kFreezePositionZ ? 0 : 1));
    b.body->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1,
                                       c & kFreezeRotationZ ? 0 : 1));
}

void WorldImpl::UpdateMassProperties(BodyRec& b) {
    btRigidBody& body = *b.body;
    if (b.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.updateInertiaTensor();
        return;
    }
    const float mass = std::max(b.mass, 1e-4f);
    // Boxes share the mass by volume; the tensor is taken about the centre of
    // mass in the body's axes (its off-diagonal terms are dropped, as Bullet
    // keeps a diagonal inertia).
    float volume = 0;
    for (ColliderRec* c : b.solids) {
        btVector3 h = c->shape->getHalfExtentsWithMargin();
        volume += 8 * h.x() * h.y() * h.z();
    }
    btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);
    if (volume > 0) {
        btMatrix3x3 total(0, 0, 0, 0, 0, 0, 0, 0, 0);
        const btVector3 com = ToBt(b.com);
        for (ColliderRec* c : b.solids) {
            btVector3 h = c->shape->getHalfExtentsWithMargin();
            float m = mass * (8 * h.x() * h.y() * h.z()) / volume;
            btMatrix3x3 local(m / 3 * (h.y() * h.y() + h.z() * h.z()), 0, 0, 0,
                              m / 3 * (h.x() * h.x() + h.z() * h.z()), 0, 0, 0,
                              m / 3 * (h.x() * h.x() + h.y() * h.y()));
            const btMatrix3x3& r = c->relative.getBasis();
            btMatrix3x3 rotated = r * local * r.transpose();
            btVector3 d = c->relative.getOrigin() - com;
            float dd = d.dot(d);
            btMatrix3x3 shift(m * (dd - d.x() * d.x()), -m * d.x() * d.y(), -m * d.x() * d.z(),
                              -m * d.y() * d.x(), m * (dd - d.y() * d.y()), -m * d.y() * d.z(),
                              -m * d.z() * d.x(), -m * d.z() * d.y(), m * (dd - d.z() * d.z()));
            total = total + rotated + shift;
        }
        const float floor = 1e-6f * mass;
        inertia = btVector3(std::max(total[0][0], floor), std::max(total[1][1], floor), std::max(total[2][2], floor));
    }
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
}

void WorldImpl::UpdateJoint(JointRec& j) {
    FixedJoint& fj = *j.component;
    if (!fj.IsActiveAndEnabled()) return;
    // A made joint loses its constraint when either body leaves, so while it
    // has one only the connected body can have changed.
    if (j.constraint && j.connected == fj.connectedBody) return;
    BodyRec* a = FindRegistered(fj.GetObject().Get<RigidBody>());
    BodyRec* b = fj.connectedBody ? FindRegistered(fj.connectedBody) : nullptr;
    if (j.constraint && j.bodyA == a && j.bodyB == b && j.connected == fj.connectedBody) return;
    ReleaseJoint(j);
    if (!a || !a->body || !a->inWorld) return;
    if (fj.connectedBody && (!b || !b->body || !b->inWorld)) return;
    j.connected = fj.connectedBody;
    const btTransform& ta = a->body->getCenterOfMassTransform();
    btTransform identity = btTransform::getIdentity();
    if (b) {
        btTransform frameInB = b->body->getCenterOfMassTransform().inverse() * ta;
        j.constraint = std::make_unique<btFixedConstraint>(*a->body, *b->body, identity, frameInB);
    } else {
        j.constraint = std::make_unique<btFixedConstraint>(*a->body, btTypedConstraint::getFixedBody(), identity, ta);
    }
    world.addConstraint(j.constraint.get(), true);
    j.bodyA = a;
    j.bodyB = b;
}

void WorldImpl::ReleaseJoint(JointRec& j) {
    if (j.constraint) world.removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.bodyA = j.bodyB = nullptr;
    j.connected = nullptr;
}

btRigidBody* WorldImpl::Ready(BodyRec& b) {
    Rebuild();
    if (!b.body) return nullptr;
    ApplyBodySettings(b);
    return b.body.get();
}

// ---- keeping Bullet in step with the objects -----------------------------------------

namespace {

// Fields game code may change after placing: they need the collider placed again.
bool FieldsChanged(const ColliderRec& c) {
    return c.collider->isTrigger != c.trigger || !(c.box->center == c.center) || !(c.box->size == c.size);
}

}  // namespace

btTransform WorldImpl::ObjectTransform(const BodyRec& b) const {
    btTransform t = b.body->getCenterOfMassTransform();
    t.setOrigin(t.getOrigin() - t.getBasis() * ToBt(b.com));
    return t;
}

void WorldImpl::PushPose(BodyRec& b) {
    const Object& o = b.component->GetObject();
    Quat q = Normalize(o.Rotation());
    btTransform t(ToBt(q), ToBt(o.Position() + q * b.com));
    if (b.kinematic) {
        // Bullet derives the kinematic velocity from the last saved pose.
        b.body->setWorldTransform(t);
    } else {
        b.body->setCenterOfMassTransform(t);
        b.body->activate();
    }
    if (b.inWorld) world.updateSingleAabb(b.body.get());
    b.moveCount = o.MoveCount();
}

void WorldImpl::WakeTouching(const btCollisionObject& object) {
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* other = m->getBody0() == &object   ? m->getBody1()
                                         : m->getBody1() == &object ? m->getBody0()
                                                                    : nullptr;
        if (other && !other->isActive()) const_cast<btCollisionObject*>(other)->activate();
    }
}

void WorldImpl::SyncPoses() {
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.body) continue;
        const Object& bo = b.component->GetObject();
        if (bo.MoveCount() != b.moveCount) PushPose(b);
        bool childMoved = false;
        for (size_t i = 0; i < b.solids.size(); ++i) {
            ColliderRec& c = *b.solids[i];
            if (FieldsChanged(c)) {
                c.needsPlacing = true;
                structureDirty = true;
                continue;
            }
            const Object& o = c.collider->GetObject();
            if (o.MoveCount() == c.moveCount) continue;
            c.moveCount = o.MoveCount();
            Vec3 p, s;
            Quat q;
            RelativePose(o, bo, p, q, s);
            if (OwnerChanged(c, &b) || !SameHalfExtents(*c.shape, HalfExtents(c.size, s))) {
                c.needsPlacing = true;
                structureDirty = true;
                continue;
            }
            btTransform rel = BoxTransform(p, q, s, c.center);
            if (SameTransform(rel, c.relative)) continue;
            c.relative = rel;
            b.compound->updateChildTransform(static_cast<int>(i), Shifted(rel, b.com), false);
            childMoved = true;
        }
        if (childMoved) {
            b.compound->recalculateLocalAabb();
            UpdateMassProperties(b);
            if (!b.kinematic) b.body->activate();
            if (b.inWorld) world.updateSingleAabb(b.body.get());
        }
        for (ColliderRec* c : b.triggers) {
            if (FieldsChanged(*c)) {
                c->needsPlacing = true;
                structureDirty = true;
                continue;
            }
            const Object& o = c->collider->GetObject();
            if (o.MoveCount() == c->moveCount) continue;
            c->moveCount = o.MoveCount();
            Vec3 p, s;
            Quat q;
            RelativePose(o, bo, p, q, s);
            if (OwnerChanged(*c, &b) || !SameHalfExtents(*c->shape, HalfExtents(c->size, s))) {
                c->needsPlacing = true;
                structureDirty = true;
                continue;
            }
            c->relative = BoxTransform(p, q, s, c->center);
            c->object->setWorldTransform(ObjectTransform(b) * c->relative);
            world.updateSingleAabb(c->object.get());
        }
    }
    for (auto& cp : colliders) {
        ColliderRec& c = *cp;
        if (!c.placed || c.body || !c.object) continue;
        if (FieldsChanged(c)) {
            c.needsPlacing = true;
            structureDirty = true;
            continue;
        }
        const Object& o = c.collider->GetObject();
        if (o.MoveCount() == c.moveCount) continue;
        c.moveCount = o.MoveCount();
        if (OwnerChanged(c, nullptr) || !SameHalfExtents(*c.shape, HalfExtents(c.size, o.LossyScale()))) {
            c.needsPlacing = true;
            structureDirty = true;
            continue;
        }
        // What rested on it must fall or follow.
        if (!c.trigger) WakeTouching(*c.object);
        c.object->setWorldTransform(BoxTransform(o.Position(), o.Rotation(), o.LossyScale(), c.center));
        world.updateSingleAabb(c.object.get());
    }
}

void WorldImpl::ApplyBodySettings(BodyRec& b) {
    if (!b.body) return;
    const RigidBody& rb = *b.component;
    if (rb.isKinematic != b.kinematic || rb.useGravity != b.gravity) {
        if (b.inWorld) world.removeRigidBody(b.body.get());
        b.inWorld = false;
        b.kinematic = rb.isKinematic;
        b.gravity = rb.useGravity;
        if (b.kinematic) {
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
            b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        }
        b.body->forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        b.body->setDeactivationTime(0);
        UpdateMassProperties(b);
        AddToWorld(b);
    }
    if (!(rb.centerOfMass == b.com)) {
        ShiftCenterOfMass(b, rb.centerOfMass);
        b.body->activate();
    }
    if (rb.mass != b.mass) {
        b.mass = rb.mass;
        UpdateMassProperties(b);
        b.body->activate();
    }
    if (rb.constraints != b.constraints) {
        b.constraints = rb.constraints;
        UpdateFactors(b);
        b.body->activate();
    }
}

void WorldImpl::ShiftCenterOfMass(BodyRec& b, Vec3 newCom) {
    const btVector3 delta = ToBt(newCom) - ToBt(b.com);
    b.com = newCom;
    btRigidBody& body = *b.body;
    btTransform t = body.getCenterOfMassTransform();
    const btVector3 shift = t.getBasis() * delta;
    const btVector3 v = body.getLinearVelocity() + body.getAngularVelocity().cross(shift);
    t.setOrigin(t.getOrigin() + shift);
    if (b.kinematic) {
        // Move the saved pose too, or Bullet reads the shift as motion.
        btTransform saved = body.getInterpolationWorldTransform();
        saved.setOrigin(saved.getOrigin() + shift);
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(saved);
    } else {
        body.setCenterOfMassTransform(t);
        body.setLinearVelocity(v);
    }
    if (b.compound) {
        for (size_t i = 0; i < b.solids.size(); ++i)
            b.compound->updateChildTransform(static_cast<int>(i), Shifted(b.solids[i]->relative, newCom), false);
        b.compound->recalculateLocalAabb();
    }
    // Contact points are kept in the body's frame, which just moved by `delta`.
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const bool first = m->getBody0() == &body, second = m->getBody1() == &body;
        if (!first && !second) continue;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            btManifoldPoint& p = m->getContactPoint(k);
            if (first) p.m_localPointA -= delta;
            if (second) p.m_localPointB -= delta;
        }
    }
    UpdateMassProperties(b);
    if (b.inWorld) world.updateSingleAabb(&body);
    // Joint frames are in the centre-of-mass frame: make them again where the bodies are.
    for (auto& j : joints)
        if (j->bodyA == &b || j->bodyB == &b) ReleaseJoint(*j);
}

void WorldImpl::WriteBack() {
    // A sleeping body did not move, and one that game code moved was woken.
    for (BodyRec* b : writeOrder) {
        if (!b->inWorld || b->kinematic || !b->body->isActive()) continue;
        const btTransform& t = b->body->getCenterOfMassTransform();
        Quat q = Normalize(FromBt(t.getRotation()));
        Object& o = b->component->GetObject();
        o.SetPosition(FromBt(t.getOrigin()) - q * b->com);
        o.SetRotation(q);
    }
    // Counts last: a parent's write moves its children's objects too.
    for (BodyRec* b : writeOrder) {
        if (!b->inWorld) continue;
        b->moveCount = b->component->GetObject().MoveCount();
        if (b->kinematic || !b->body->isActive()) continue;
        for (ColliderRec* c : b->solids) c->moveCount = c->collider->GetObject().MoveCount();
        const btTransform objectPose = ObjectTransform(*b);
        for (ColliderRec* c : b->triggers) {
            c->moveCount = c->collider->GetObject().MoveCount();
            c->object->setWorldTransform(objectPose * c->relative);
            world.updateSingleAabb(c->object.get());
        }
        // Rays cast before the next step see where the body went, not where it was.
        world.updateSingleAabb(b->body.get());
    }
}

// ---- the step ---------------------------------------------------------------------

void WorldImpl::Step(float dt) {
    Refresh();
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.inWorld || b.kinematic) continue;
        const RigidBody& rb = *b.component;
        btRigidBody& body = *b.body;
        btVector3 v = body.getLinearVelocity() * std::max(0.0f, 1 - rb.drag * dt);
        btVector3 w = body.getAngularVelocity() * std::max(0.0f, 1 - rb.angularDrag * dt);
        const float wMax = std::max(0.0f, rb.maxAngularVelocity);
        if (w.length2() > wMax * wMax) w *= wMax / w.length();
        body.setLinearVelocity(v);
        body.setAngularVelocity(w);
        b.preLinear = v;
        b.preAngular = w;
        b.preCom = body.getCenterOfMassPosition();
    }
    StepWheels(dt);
    // The dispatcher fills the trigger overlaps during the Bullet step.
    rawOverlaps.clear();
    // No sub-steps: the World's fixed step is the only clock.
    world.stepSimulation(dt, 0, dt);
    WriteBack();
    CollectEvents();
}

ColliderRec* WorldImpl::LookupCollider(const btCollisionObject* object, int childIndex) const {
    if (object->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(object->getUserPointer());
    if (object->getUserIndex() != kBodyObject) return nullptr;
    const btCollisionShape* shape = object->getCollisionShape();
    if (!shape->isCompound()) return nullptr;
    auto* compound = static_cast<const btCompoundShape*>(shape);
    const int n = compound->getNumChildShapes();
    if (childIndex < 0 || childIndex >= n) childIndex = n == 1 ? 0 : -1;
    if (childIndex < 0) return nullptr;
    return static_cast<ColliderRec*>(compound->getChildShape(childIndex)->getUserPointer());
}

btVector3 WorldImpl::PreStepVelocity(const ColliderRec& c, const btVector3& point) const {
    if (!c.body || !c.body->body) return btVector3(0, 0, 0);
    const BodyRec& b = *c.body;
    if (b.kinematic) return b.body->getVelocityInLocalPoint(point - b.body->getCenterOfMassPosition());
    return b.preLinear + b.preAngular.cross(point - b.preCom);
}

void WorldImpl::TestTriggerPair(const btCollisionObject& trigger, const btCollisionObject& other) {
    if (trigger.getUserIndex() != kColliderObject) return;
    auto* rec = static_cast<ColliderRec*>(trigger.getUserPointer());
    const btCollisionShape* shape = trigger.getCollisionShape();
    if (!rec || shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return;
    const btTransform& tt = trigger.getWorldTransform();
    const btVector3 th = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    auto test = [&](const btTransform& t, const btCollisionShape* s, int childIndex) {
        if (s->getShapeType() != BOX_SHAPE_PROXYTYPE) return;
        ColliderRec* b = LookupCollider(&other, childIndex);
        if (!b || b == rec) return;
        Pair p;
        p.a = rec;
        p.b = b;
        p.key = MakeKey(rec->id, b->id);
        p.distance = BoxSeparation(tt, th, t, static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin());
        // Boxes overlap once they touch; one resting just clear of a trigger is outside it.
        if (p.distance <= 0) rawOverlaps.push_back(p);
    };
    const btCollisionShape* otherShape = other.getCollisionShape();
    if (otherShape->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(otherShape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            test(other.getWorldTransform() * compound->getChildTransform(i), compound->getChildShape(i), i);
    } else {
        test(other.getWorldTransform(), otherShape, -1);
    }
}

void WorldImpl::CollectEvents() {
    std::swap(overlaps, previousOverlaps);
    std::swap(contacts, previousContacts);
    overlaps.clear();
    contacts.clear();
    newContacts.clear();
    rawContacts.clear();

    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // Trigger pairs never get a manifold (see NearCallback).
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            ColliderRec* a = LookupCollider(o0, pt.m_index0);
            ColliderRec* b = LookupCollider(o1, pt.m_index1);
            if (!a || !b || a == b) continue;
            Pair p;
            p.distance = pt.getDistance();
            p.point = pt.getPositionWorldOnB();
            const bool swap = b->id < a->id;
            p.a = swap ? b : a;
            p.b = swap ? a : b;
            // Bullet's normal points from body1 toward body0; ours from b toward a.
            p.normalOnB = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            p.key = MakeKey(p.a->id, p.b->id);
            rawContacts.push_back(p);
        }
    }

    // One entry per pair, the closest point first; begin close, last while kept.
    auto reduce = [](std::vector<Pair>& raw, const std::vector<Pair>& previous, std::vector<Pair>& out) {
        std::sort(raw.begin(), raw.end(), KeyLess);
        for (size_t i = 0; i < raw.size(); ++i) {
            if (i > 0 && raw[i].key == raw[i - 1].key) continue;
            const Pair& p = raw[i];
            if (p.distance < kBeginDistance || (p.distance < kKeepDistance && HasKey(previous, p.key)))
                out.push_back(p);
        }
    };
    reduce(rawOverlaps, previousOverlaps, overlaps);
    reduce(rawContacts, previousContacts, contacts);

    for (const Pair& p : contacts) {
        if (HasKey(previousContacts, p.key)) continue;
        Pair e = p;
        e.relativeSpeed = (PreStepVelocity(*p.a, p.point) - PreStepVelocity(*p.b, p.point)).length();
        newContacts.push_back(e);
    }
    for (const Pair& p : previousOverlaps)
        if (IsLive(p.a) && IsLive(p.b) && !HasKey(overlaps, p.key)) pendingExits.push_back(p);

    for (auto& r : retired) r->collectedSinceRetire = true;
    FreeRetired();
}

void WorldImpl::DispatchEvents() {
    for (size_t i = 0; i < overlaps.size(); ++i) {
        const Pair p = overlaps[i];
        if (!IsLive(p.a) || !IsLive(p.b)) continue;
        Collider& trigger = *p.a->collider;
        Collider& other = *p.b->collider;
        Object* otherSide = ReceiverOf(other);
        Object* triggerObject = &trigger.GetObject();
        Object* triggerBody = ReceiverOf(trigger);
        // A handler that switches either side off ends the stay for the sides
        // not told yet: they hear its exit instead.
        Notify(otherSide, [&](Component& c) { c.OnTriggerStay(trigger); });
        if (triggerObject != otherSide && IsLive(p.a) && IsLive(p.b))
            Notify(triggerObject, [&](Component& c) { c.OnTriggerStay(other); });
        if (triggerBody != triggerObject && triggerBody != otherSide && IsLive(p.a) && IsLive(p.b))
            Notify(triggerBody, [&](Component& c) { c.OnTriggerStay(other); });
    }
    for (size_t i = 0; i < newContacts.size(); ++i) {
        const Pair p = newContacts[i];
        if (!p.a->collider || !p.b->collider) continue;
        Collider& a = *p.a->collider;
        Collider& b = *p.b->collider;
        Collision heardByA{&b, b.AttachedBody(), FromBt(p.point), FromBt(p.normalOnB), p.relativeSpeed};
        Collision heardByB{&a, a.AttachedBody(), FromBt(p.point), FromBt(-p.normalOnB), p.relativeSpeed};
        Object* sideA = ReceiverOf(a);
        Object* sideB = ReceiverOf(b);
        Notify(sideA, [&](Component& c) { c.OnCollision(heardByA); });
        if (sideB != sideA) Notify(sideB, [&](Component& c) { c.OnCollision(heardByB); });
    }
    DispatchExits();
}

void WorldImpl::DispatchExits() {
    if (pendingExits.empty() && retired.empty()) return;
    exitBatch.clear();
    std::swap(exitBatch, pendingExits);
    // Records retired up to now have all their exits in this batch.
    for (auto& r : retired) r->exitsSinceRetire = true;
    for (size_t i = 0; i < exitBatch.size(); ++i) {
        const Pair p = exitBatch[i];
        if (!p.a->collider || !p.b->collider) continue;
        Collider& trigger = *p.a->collider;
        Collider& other = *p.b->collider;
        Object* otherSide = ReceiverOf(other);
        Object* triggerObject = &trigger.GetObject();
        Object* triggerBody = ReceiverOf(trigger);
        Notify(otherSide, [&](Component& c) { c.OnTriggerExit(trigger); });
        if (triggerObject != otherSide) Notify(triggerObject, [&](Component& c) { c.OnTriggerExit(other); });
        if (triggerBody != triggerObject && triggerBody != otherSide)
            Notify(triggerBody, [&](Component& c) { c.OnTriggerExit(other); });
    }
    exitBatch.clear();
    FreeRetired();
}

void WorldImpl::FreeRetired() {
    std::erase_if(retired, [](const std::unique_ptr<ColliderRec>& r) {
        return r->collectedSinceRetire && r->exitsSinceRetire;
    });
}

bool WorldImpl::CastRay(const btVector3& from, const btVector3& to, uint32_t layerMask, bool ignoreTriggers,
                        const btCollisionObject* ignore, RayResult& out) const {
    out = {};
    if ((to - from).length2() <= 0) return false;
    RayWalk walk(from, to, layerMask, ignoreTriggers, ignore, out);
    const_cast<btDbvtBroadphase&>(broadphase).rayTest(from, to, walk);
    if (!out.rec) return false;
    out.point = from.lerp(to, out.fraction);
    return true;
}

}  // namespace physics_detail

// ---- PhysicsWorld -------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<physics_detail::WorldImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

bool PhysicsWorld::RayCast(Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit, uint32_t layerMask,
                           bool ignoreTriggers) const {
    Vec3 dir = Normalize(direction);
    if (Dot(dir, dir) == 0 || !(maxDistance > 0)) return false;
    impl_->gravity = gravity;
    impl_->Refresh();
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * maxDistance);
    physics_detail::RayResult r;
    if (!impl_->CastRay(from, to, layerMask, ignoreTriggers, nullptr, r)) return false;
    hit.point = FromBt(r.point);
    hit.normal = FromBt(r.normal);
    hit.distance = r.fraction * maxDistance;
    hit.collider = r.rec->collider;
    return true;
}

void PhysicsWorld::SyncFromObjects() {
    impl_->gravity = gravity;
    impl_->Refresh();
}

void PhysicsWorld::Step(float dt) {
    impl_->gravity = gravity;
    impl_->Step(dt);
}

void PhysicsWorld::DispatchEvents() { impl_->DispatchEvents(); }
void PhysicsWorld::DispatchExits() { impl_->DispatchExits(); }

int PhysicsWorld::BodyCount() const {
    int n = 0;
    for (auto& b : impl_->bodies) n += b->inWorld ? 1 : 0;
    return n;
}

}  // namespace engine
