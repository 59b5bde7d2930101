#pragma once
// Raw Bullet beside a ZqSolver: a new world with the solver world's settings holding a copy of
// every body of it, stepped by the same frame with every pose read back.
#include <btBulletDynamicsCommon.h>

#include <vector>

// The shapes are shared (Bullet does not change them while stepping), everything else is copied:
// a copy goes before the world it copies drops its bodies.
struct WorldCopy
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver constraintSolver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &constraintSolver, &configuration};
    std::vector<btRigidBody*> bodies;
    float dt;
    int maxSubSteps;
    float fixedStep;

    static btDefaultCollisionConstructionInfo constructionInfo()
    {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 4096;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
        info.m_useEpaPenetrationAlgorithm = 1;
        return info;
    }

    WorldCopy(btDiscreteDynamicsWorld& from, float dt, int maxSubSteps, float fixedStep)
        : configuration(constructionInfo()), dt(dt), maxSubSteps(maxSubSteps), fixedStep(fixedStep)
    {
        world.setLatencyMotionStateInterpolation(false);
        world.setGravity(from.getGravity());
        world.getSolverInfo() = from.getSolverInfo();
        const btCollisionObjectArray& objects = from.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const btRigidBody* source = btRigidBody::upcast(objects[i]);
            if (!source)
                continue;
            const btScalar inverseMass = source->getInvMass();
            const btScalar mass = inverseMass > 0 ? 1 / inverseMass : 0;
            btVector3 inertia(0, 0, 0);
            const btVector3 inverseInertia = source->getInvInertiaDiagLocal();
            for (int k = 0; k < 3; ++k)
                inertia[k] = inverseInertia[k] > 0 ? 1 / inverseInertia[k] : 0;
            btRigidBody::btRigidBodyConstructionInfo info(
                mass, new btDefaultMotionState(source->getWorldTransform()),
                const_cast<btCollisionShape*>(source->getCollisionShape()), inertia);
            info.m_friction = source->getFriction();
            info.m_restitution = source->getRestitution();
            info.m_rollingFriction = source->getRollingFriction();
            info.m_linearDamping = source->getLinearDamping();
            info.m_angularDamping = source->getAngularDamping();
            info.m_linearSleepingThreshold = source->getLinearSleepingThreshold();
            info.m_angularSleepingThreshold = source->getAngularSleepingThreshold();
            auto* body = new btRigidBody(info);
            body->setCollisionFlags(source->getCollisionFlags());
            body->setLinearVelocity(source->getLinearVelocity());
            body->setAngularVelocity(source->getAngularVelocity());
            body->setLinearFactor(source->getLinearFactor());
            body->setAngularFactor(source->getAngularFactor());
            const btBroadphaseProxy* proxy = source->getBroadphaseHandle();
            world.addRigidBody(body, proxy ? proxy->m_collisionFilterGroup : int(btBroadphaseProxy::DefaultFilter),
                               proxy ? proxy->m_collisionFilterMask : int(btBroadphaseProxy::AllFilter));
            body->setGravity(source->getGravity());
            body->forceActivationState(source->getActivationState());
            body->setDeactivationTime(source->getDeactivationTime());
            bodies.push_back(body);
        }
    }

    // One frame and every pose read back.
    float frame()
    {
        world.stepSimulation(dt, maxSubSteps, fixedStep);
        float sum = 0.0f;
        btTransform t;
        for (btRigidBody* body : bodies) {
            body->getMotionState()->getWorldTransform(t);
            sum += t.getOrigin().y();
        }
        return sum;
    }

    ~WorldCopy()
    {
        for (btRigidBody* body : bodies) {
            world.removeRigidBody(body);
            delete body->getMotionState();
            delete body;
        }
    }
};
