// Ray casts against the colliders: every shape is a box, so each candidate
// the broadphase walk finds is tested exactly.

#include "physics_internal.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace physics_detail {

namespace {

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

}  // namespace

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
}  // namespace engine
