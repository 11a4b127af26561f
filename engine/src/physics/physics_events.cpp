// The step's events: the trigger overlap test inside Bullet's pair pass,
// then the overlaps, contacts and exits collected after the step and told to
// the components, in a stable order.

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

// A type, not a function pointer, so that the sort inlines it.
struct KeyLess {
    bool operator()(const Pair& a, const Pair& b) const {
        return a.key < b.key || (a.key == b.key && a.distance < b.distance);
    }
};

bool HasKey(const std::vector<Pair>& sorted, uint64_t key) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
                               [](const Pair& p, uint64_t k) { return p.key < k; });
    return it != sorted.end() && it->key == key;
}

uint64_t MakeKey(uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; }

// True when two boxes (half extents `ha`, `hb` placed at `ta`, `tb`) touch
// or overlap: no axis of the fifteen that can part two boxes parts them.
// Worked in the first box's frame, so that each axis costs a few products
// instead of a projection of both boxes; a pair apart mostly ends at one of
// the first axes. The small slack on the rotation's terms keeps an axis
// made of two nearly parallel edges from parting boxes that overlap: the face
// axes decide those.
bool BoxesOverlap(const btTransform& ta, const btVector3& ha, const btTransform& tb, const btVector3& hb) {
    constexpr float kSlack = 1e-6f;
    const btMatrix3x3& a = ta.getBasis();
    const btMatrix3x3& b = tb.getBasis();
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    // Apart by more than the spheres around them.
    const float reach = ha.length() + hb.length();
    if (d.length2() > reach * reach) return false;
    const float t[3] = {d.dot(a.getColumn(0)), d.dot(a.getColumn(1)), d.dot(a.getColumn(2))};
    const float ea[3] = {ha.x(), ha.y(), ha.z()};
    const float eb[3] = {hb.x(), hb.y(), hb.z()};
    // A trigger mostly overlaps what it holds, and a box whose centre lies
    // in the other box overlaps it: that ends the test before the axes.
    auto inside = [](const float* at, const float* extents) {
        return std::fabs(at[0]) <= extents[0] && std::fabs(at[1]) <= extents[1] && std::fabs(at[2]) <= extents[2];
    };
    const float u[3] = {d.dot(b.getColumn(0)), d.dot(b.getColumn(1)), d.dot(b.getColumn(2))};
    if (inside(t, ea) || inside(u, eb)) return true;
    // Two boxes square to the world (a trigger over the road) part only
    // along the world's axes.
    const btMatrix3x3& identity = btMatrix3x3::getIdentity();
    if (a == identity && b == identity)
        return std::fabs(t[0]) <= ea[0] + eb[0] && std::fabs(t[1]) <= ea[1] + eb[1] && std::fabs(t[2]) <= ea[2] + eb[2];
    float r[3][3], abs[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = a.getColumn(i).dot(b.getColumn(j));
            abs[i][j] = std::fabs(r[i][j]) + kSlack;
        }
    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > ea[i] + eb[0] * abs[i][0] + eb[1] * abs[i][1] + eb[2] * abs[i][2]) return false;
    for (int j = 0; j < 3; ++j) {
        const float along = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(along) > ea[0] * abs[0][j] + ea[1] * abs[1][j] + ea[2] * abs[2][j] + eb[j]) return false;
    }
    // Axis i of the first box crossed with axis j of the second.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float along = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            const float reachA = ea[i1] * abs[i2][j] + ea[i2] * abs[i1][j];
            const float reachB = eb[j1] * abs[i][j2] + eb[j2] * abs[i][j1];
            if (std::fabs(along) > reachA + reachB) return false;
        }
    }
    return true;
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
    compoundBox.Register(*this, *config, COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
    boxCompound.Register(*this, *config, BOX_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE);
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
        // Boxes overlap once they touch; one resting just clear of a trigger is outside it.
        if (!BoxesOverlap(tt, th, t, static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin())) return;
        ColliderRec* b = LookupCollider(&other, childIndex);
        if (!b || b == rec) return;
        Pair& p = rawOverlaps.emplace_back();
        p.a = rec;
        p.b = b;
        p.key = MakeKey(rec->id, b->id);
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
        // Only the closest point of each collider pair is kept, so a
        // manifold's few points are reduced here rather than sorted below.
        const size_t first = rawContacts.size();
        // Trigger pairs never get a manifold (see NearCallback).
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            ColliderRec* a = LookupCollider(o0, pt.m_index0);
            ColliderRec* b = LookupCollider(o1, pt.m_index1);
            if (!a || !b || a == b) continue;
            const bool swap = b->id < a->id;
            const uint64_t key = swap ? MakeKey(b->id, a->id) : MakeKey(a->id, b->id);
            const float distance = pt.getDistance();
            Pair* p = nullptr;
            for (size_t i = first; i < rawContacts.size() && !p; ++i)
                if (rawContacts[i].key == key) p = &rawContacts[i];
            if (p && !(distance < p->distance)) continue;
            if (!p) p = &rawContacts.emplace_back();
            p->key = key;
            p->distance = distance;
            p->point = pt.getPositionWorldOnB();
            p->a = swap ? b : a;
            p->b = swap ? a : b;
            // Bullet's normal points from body1 toward body0; ours from b toward a.
            p->normalOnB = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
        }
    }

    // One entry per pair, the closest point first; begin close, last while kept.
    auto reduce = [](std::vector<Pair>& raw, const std::vector<Pair>& previous, std::vector<Pair>& out) {
        std::sort(raw.begin(), raw.end(), KeyLess{});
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

}  // namespace physics_detail
}  // namespace engine
