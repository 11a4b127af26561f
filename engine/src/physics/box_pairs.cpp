// Contacts between a body's compound of one box and a plain box.
//
// Every body's solids sit in a compound shape, so that a box may lie off the
// centre of mass. Most bodies hold a single box, and against a static box
// (the road, a barrier) Bullet's compound path costs more than the box test
// it ends in: a child algorithm with a manifold of its own and a bounds tree
// walked for one leaf. This pair works the same steps directly: the child's
// pose, the bounds test, Bullet's box-box test and the two refreshes, in the
// order the compound path takes them, so the contacts are the same.

#include "physics_internal.h"

#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

namespace engine {
namespace physics_detail {

namespace {

// One side of the pair: the box, where it stands, and its child index in
// the compound (-1 for a box that is the object's own shape).
struct Side {
    const btBoxShape* box = nullptr;
    btTransform pose;
    int index = -1;
};

bool SingleBox(const btCollisionObjectWrapper& wrap, Side& side) {
    const btCollisionShape* shape = wrap.getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        side.box = static_cast<const btBoxShape*>(shape);
        side.pose = wrap.getWorldTransform();
        side.index = -1;
        return true;
    }
    if (!shape->isCompound()) return false;
    auto* compound = static_cast<const btCompoundShape*>(shape);
    if (compound->getNumChildShapes() != 1 || compound->getChildShape(0)->getShapeType() != BOX_SHAPE_PROXYTYPE)
        return false;
    side.box = static_cast<const btBoxShape*>(compound->getChildShape(0));
    side.pose = wrap.getWorldTransform() * compound->getChildTransform(0);
    side.index = 0;
    return true;
}

class BoxPairAlgorithm : public btActivatingCollisionAlgorithm {
public:
    BoxPairAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                     const btCollisionObjectWrapper* w1)
        : btActivatingCollisionAlgorithm(ci, w0, w1) {}

    ~BoxPairAlgorithm() override { Release(); }

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo& info, btManifoldResult* result) override {
        Side a, b;
        if (!SingleBox(*w0, a) || !SingleBox(*w1, b)) return;
        // Points kept from the last step are moved with the bodies first.
        if (manifold_) {
            result->setPersistentManifold(manifold_);
            result->refreshContactPoints();
        }
        btVector3 minA, maxA, minB, maxB;
        a.box->getAabb(a.pose, minA, maxA);
        b.box->getAabb(b.pose, minB, maxB);
        // Boxes whose bounds part drop their points, as the compound path does.
        if (!TestAabbAgainstAabb2(minA, maxA, minB, maxB)) {
            Release();
            return;
        }
        if (!manifold_) {
            if (!m_dispatcher->needsCollision(w0->getCollisionObject(), w1->getCollisionObject())) return;
            manifold_ = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
        }
        result->setPersistentManifold(manifold_);
        result->setShapeIdentifiersA(-1, a.index);
        result->setShapeIdentifiersB(-1, b.index);
        btDiscreteCollisionDetectorInterface::ClosestPointInput input;
        input.m_maximumDistanceSquared = BT_LARGE_FLOAT;
        input.m_transformA = a.pose;
        input.m_transformB = b.pose;
        btBoxBoxDetector detector(a.box, b.box);
        detector.getClosestPoints(input, *result, info.m_debugDraw);
        result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_) manifolds.push_back(manifold_);
    }

private:
    void Release() {
        if (manifold_) m_dispatcher->releaseManifold(manifold_);
        manifold_ = nullptr;
    }

    btPersistentManifold* manifold_ = nullptr;
};

}  // namespace

btCollisionAlgorithm* BoxPairs::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                        const btCollisionObjectWrapper* w0,
                                                        const btCollisionObjectWrapper* w1) {
    Side a, b;
    if (!SingleBox(*w0, a) || !SingleBox(*w1, b)) return fallback->CreateCollisionAlgorithm(ci, w0, w1);
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxPairAlgorithm));
    return new (memory) BoxPairAlgorithm(ci, w0, w1);
}

void BoxPairs::Register(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config, int type0,
                        int type1) {
    fallback = config.getCollisionAlgorithmCreateFunc(type0, type1);
    dispatcher.registerCollisionCreateFunc(type0, type1, this);
}

}  // namespace physics_detail
}  // namespace engine
