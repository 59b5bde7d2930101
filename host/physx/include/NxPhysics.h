#pragma once
// Stand-in for the part of the PhysX 2.8 SDK that the PhysX back end calls: the SDK object,
// scenes, actors, shapes, materials, meshes, their descriptors, the contact report and the
// debug renderable. It simulates with Bullet underneath; see the notes on each class for the
// choices it makes where the SDK's own behaviour is not pinned down.

#include "NxFoundation.h"

#include <cfloat>
#include <vector>

typedef NxU16 NxActorGroup;
typedef NxU16 NxCollisionGroup;
typedef NxU16 NxMaterialIndex;

#define NX_PHYSICS_SDK_VERSION 0x02080300u

enum NxParameter {
    NX_PENALTY_FORCE = 0,
    NX_SKIN_WIDTH = 1,
    NX_DEFAULT_SLEEP_LIN_VEL_SQUARED = 2,
    NX_DEFAULT_SLEEP_ANG_VEL_SQUARED = 3,
    NX_BOUNCE_THRESHOLD = 4,
    NX_DYN_FRICT_SCALING = 5,
    NX_STA_FRICT_SCALING = 6,
    NX_MAX_ANGULAR_VELOCITY = 7,
    NX_CONTINUOUS_CD = 8,
    NX_VISUALIZATION_SCALE = 9,
    NX_VISUALIZE_WORLD_AXES = 10,
    NX_VISUALIZE_BODY_AXES = 11,
    NX_VISUALIZE_BODY_MASS_AXES = 12,
    NX_VISUALIZE_BODY_LIN_VELOCITY = 13,
    NX_VISUALIZE_BODY_ANG_VELOCITY = 14,
    NX_VISUALIZE_BODY_JOINT_GROUPS = 22,
    NX_VISUALIZE_JOINT_LOCAL_AXES = 27,
    NX_VISUALIZE_JOINT_WORLD_AXES = 28,
    NX_VISUALIZE_JOINT_LIMITS = 29,
    NX_VISUALIZE_CONTACT_POINT = 33,
    NX_VISUALIZE_CONTACT_NORMAL = 34,
    NX_VISUALIZE_CONTACT_ERROR = 35,
    NX_VISUALIZE_CONTACT_FORCE = 36,
    NX_VISUALIZE_ACTOR_AXES = 37,
    NX_VISUALIZE_COLLISION_AABBS = 38,
    NX_VISUALIZE_COLLISION_SHAPES = 39,
    NX_VISUALIZE_COLLISION_AXES = 40,
    NX_VISUALIZE_COLLISION_COMPOUNDS = 41,
    NX_VISUALIZE_COLLISION_VNORMALS = 42,
    NX_VISUALIZE_COLLISION_FNORMALS = 43,
    NX_VISUALIZE_COLLISION_SPHERES = 45,
    NX_VISUALIZE_COLLISION_STATIC = 47,
    NX_VISUALIZE_COLLISION_DYNAMIC = 48,
    NX_VISUALIZE_COLLISION_FREE = 49,
    NX_ADAPTIVE_FORCE = 68,
    NX_PARAMS_NUM_VALUES = 128
};

enum NxTimeStepMethod { NX_TIMESTEP_FIXED = 0, NX_TIMESTEP_VARIABLE = 1 };
enum NxSimulationStatus { NX_RIGID_BODY_FINISHED = 1 };
enum NxForceMode {
    NX_FORCE = 0,
    NX_IMPULSE = 1,
    NX_VELOCITY_CHANGE = 2,
    NX_SMOOTH_IMPULSE = 3,
    NX_SMOOTH_VELOCITY_CHANGE = 4
};
enum NxShapeType {
    NX_SHAPE_PLANE = 0,
    NX_SHAPE_SPHERE = 1,
    NX_SHAPE_BOX = 2,
    NX_SHAPE_CAPSULE = 3,
    NX_SHAPE_CONVEX = 5,
    NX_SHAPE_MESH = 6
};
enum NxActorFlag { NX_AF_DISABLE_COLLISION = 1, NX_AF_DISABLE_RESPONSE = 2 };
enum NxBodyFlag { NX_BF_KINEMATIC = 0x80 };
enum NxContactPairFlag { NX_NOTIFY_ON_START_TOUCH = 2, NX_NOTIFY_ON_END_TOUCH = 4, NX_NOTIFY_ON_TOUCH = 8 };
enum NxShapeFlag { NX_SF_FEATURE_INDICES = 0x20 };
enum NxMeshShapeFlag { NX_MESH_SMOOTH_SPHERE_COLLISIONS = 1 };
enum NxConvexFlags { NX_CF_COMPUTE_CONVEX = 4 };
enum NxHeightFieldAxis { NX_X = 0, NX_Y = 1, NX_Z = 2, NX_NOT_HEIGHTFIELD = 0xff };
enum NxCombineMode { NX_CM_AVERAGE = 0 };

// A growable list with the SDK's names, over the standard vector.
template <class T>
class NxArray
{
public:
    void pushBack(const T& value) { m_items.push_back(value); }
    void popBack() { m_items.pop_back(); }
    void clear() { m_items.clear(); }
    void reserve(NxU32 n) { m_items.reserve(n); }
    NxU32 size() const { return static_cast<NxU32>(m_items.size()); }
    T& operator[](NxU32 i) { return m_items[i]; }
    const T& operator[](NxU32 i) const { return m_items[i]; }
    const T* begin() const { return m_items.data(); }
    const T* end() const { return m_items.data() + m_items.size(); }

private:
    std::vector<T> m_items;
};

class NxActor;
class NxScene;
class NxShape;
class NxConvexMesh;
class NxTriangleMesh;
class NxUserContactReport;
struct NxSpringDesc;
struct NxBounds3;
struct NxSceneLimits;
struct NxCompartment;
struct NxCCDSkeleton;
struct NxGroupsMask { NxU32 bits0 = 0, bits1 = 0, bits2 = 0, bits3 = 0; };

struct NxPhysicsSDKDesc
{
    NxU32 hwPageSize = 65536;
    NxU32 hwPageMax = 256;
    NxU32 hwConvexMax = 2048;
    NxU32 cookerThreadMask = 0;
    NxU32 flags = 0x80000000u;
    NxU32 gpuHeapSize = 128;
    NxU32 meshCacheSize = 0xFFFFFFFFu;
};

struct NxSceneDesc
{
    NxVec3 gravity;
    void* userNotify = nullptr;
    void* fluidUserNotify = nullptr;
    void* clothUserNotify = nullptr;
    void* softBodyUserNotify = nullptr;
    void* userContactModify = nullptr;
    void* userTriggerReport = nullptr;
    NxUserContactReport* userContactReport = nullptr;
    void* userActorPairFiltering = nullptr;
    NxReal maxTimestep = 1.0f / 60.0f;
    NxU32 maxIter = 8;
    NxTimeStepMethod timeStepMethod = NX_TIMESTEP_FIXED;
    NxBounds3* maxBounds = nullptr;
    NxSceneLimits* limits = nullptr;
    NxU32 simType = 0;
    bool groundPlane = false;
    bool boundsPlanes = false;
    NxU32 flags = 0x44;
    void* customScheduler = nullptr;
    NxU32 simThreadStackSize = 0;
    NxU32 simThreadPriority = 2;
    NxU32 simThreadMask = 0;
    NxU32 internalThreadCount = 0;
    NxU32 workerThreadStackSize = 0;
    NxU32 workerThreadPriority = 2;
    NxU32 threadMask = 0;
    NxU32 backgroundThreadCount = 0;
    NxU32 backgroundThreadPriority = 2;
    NxU32 backgroundThreadMask = 0;
    NxU32 upAxis = 0;
    NxU32 subdivisionLevel = 5;
    NxU32 staticStructure = 4;
    NxU32 dynamicStructure = 0;
    NxU32 dynamicTreeRebuildRateHint = 100;
    void* userData = nullptr;
    NxU32 bpType = 0;
    NxU32 nbGridCellsX = 0;
    NxU32 nbGridCellsY = 0;
    NxU32 solverBatchSize = 32;
};

struct NxMaterialDesc
{
    NxReal dynamicFriction = 0.5f;
    NxReal staticFriction = 0.5f;
    NxReal restitution = 0.5f;
    NxReal dynamicFrictionV = 0;
    NxReal staticFrictionV = 0;
    NxVec3 dirOfAnisotropy = NxVec3(1, 0, 0);
    NxU32 flags = 0;
    NxCombineMode frictionCombineMode = NX_CM_AVERAGE;
    NxCombineMode restitutionCombineMode = NX_CM_AVERAGE;
    NxSpringDesc* spring = nullptr;
};

struct NxBodyDesc
{
    NxMat34 massLocalPose;
    NxVec3 massSpaceInertia;
    NxReal mass = 0;
    NxVec3 linearVelocity;
    NxVec3 angularVelocity;
    NxReal wakeUpCounter = 20.0f * 0.02f;
    NxReal linearDamping = 0;
    NxReal angularDamping = 0.05f;
    NxReal maxAngularVelocity = -1;
    NxReal CCDMotionThreshold = 0;
    NxU32 flags = 0x900;
    NxReal sleepLinearVelocity = -1;
    NxReal sleepAngularVelocity = -1;
    NxU32 solverIterationCount = 4;
    NxReal sleepEnergyThreshold = -1;
    NxReal sleepDamping = 0;
    NxReal contactReportThreshold = FLT_MAX;
};

// What every shape description shares. Shapes of a dynamic actor weigh by the actor's density.
class NxShapeDesc
{
public:
    virtual ~NxShapeDesc() {}

    NxShapeType type;
    NxMat34 localPose;
    NxU32 shapeFlags = 0x120008;
    NxCollisionGroup group = 0;
    NxMaterialIndex materialIndex = 0;
    NxCCDSkeleton* ccdSkeleton = nullptr;
    NxReal density = 1.0f;
    NxReal mass = -1.0f;
    NxReal skinWidth = -1.0f;
    void* userData = nullptr;
    const char* name = nullptr;
    NxGroupsMask groupsMask;
    NxU32 nonInteractingCompartmentTypes = 0;

protected:
    explicit NxShapeDesc(NxShapeType t) : type(t) {}
};

class NxBoxShapeDesc : public NxShapeDesc
{
public:
    NxBoxShapeDesc() : NxShapeDesc(NX_SHAPE_BOX) {}
    NxVec3 dimensions;  // half extents
};

class NxSphereShapeDesc : public NxShapeDesc
{
public:
    NxSphereShapeDesc() : NxShapeDesc(NX_SHAPE_SPHERE) {}
    NxReal radius = 1.0f;
};

// Along the shape's local Y axis; height is the distance between the centres of the end caps.
class NxCapsuleShapeDesc : public NxShapeDesc
{
public:
    NxCapsuleShapeDesc() : NxShapeDesc(NX_SHAPE_CAPSULE) {}
    NxReal radius = 1.0f;
    NxReal height = 1.0f;
    NxU32 flags = 0;
};

class NxConvexShapeDesc : public NxShapeDesc
{
public:
    NxConvexShapeDesc() : NxShapeDesc(NX_SHAPE_CONVEX) {}
    NxConvexMesh* meshData = nullptr;
    NxU32 meshFlags = 0;
};

class NxTriangleMeshShapeDesc : public NxShapeDesc
{
public:
    NxTriangleMeshShapeDesc() : NxShapeDesc(NX_SHAPE_MESH) {}
    NxTriangleMesh* meshData = nullptr;
    NxU32 meshFlags = 0;
};

// No body makes a static actor; a body makes a dynamic one, weighed by density × the volume of
// its shapes (or by the body's mass when the density is 0).
struct NxActorDesc
{
    NxMat34 globalPose;
    const NxBodyDesc* body = nullptr;
    NxReal density = 0;
    NxU32 flags = 0;
    NxActorGroup group = 0;
    NxU16 dominanceGroup = 0;
    NxU32 contactReportFlags = 0;
    NxU16 forceFieldMaterial = 0;
    void* userData = nullptr;
    const char* name = nullptr;
    NxCompartment* compartment = nullptr;
    NxArray<NxShapeDesc*> shapes;
};

struct NxConvexMeshDesc
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;
};

struct NxTriangleMeshDesc
{
    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;
    NxU32 materialIndexStride = 0;
    const void* materialIndices = nullptr;
    NxHeightFieldAxis heightFieldVerticalAxis = NX_NOT_HEIGHTFIELD;
    NxReal heightFieldVerticalExtent = 0;
    void* pmap = nullptr;
    NxReal convexEdgeThreshold = 0.001f;
};

// Cooked meshes belong to the SDK. One that no shape uses any more goes when a scene is
// released.
class NxConvexMesh
{
public:
    virtual ~NxConvexMesh() {}
    virtual NxU32 getNbVertices() const = 0;
};

class NxTriangleMesh
{
public:
    virtual ~NxTriangleMesh() {}
    virtual NxU32 getNbTriangles() const = 0;
};

class NxMaterial
{
public:
    virtual ~NxMaterial() {}
    virtual NxMaterialIndex getMaterialIndex() = 0;
    virtual void loadFromDesc(const NxMaterialDesc& desc) = 0;
    virtual void saveToDesc(NxMaterialDesc& desc) const = 0;
    virtual void setRestitution(NxReal restitution) = 0;
    virtual NxReal getRestitution() const = 0;
    virtual void setStaticFriction(NxReal friction) = 0;
    virtual NxReal getStaticFriction() const = 0;
    virtual void setDynamicFriction(NxReal friction) = 0;
    virtual NxReal getDynamicFriction() const = 0;
};

class NxShape
{
public:
    virtual ~NxShape() {}
    // This shape as its typed interface (NxBoxShape and the like) when it is of that type.
    virtual void* is(NxShapeType type) = 0;
    virtual NxShapeType getType() const = 0;
    virtual NxMat34 getGlobalPose() const = 0;
    virtual NxMat34 getLocalPose() const = 0;
    virtual NxMaterialIndex getMaterial() const = 0;
    virtual NxActor& getActor() const = 0;
};

class NxBoxShape : public NxShape
{
public:
    virtual NxVec3 getDimensions() const = 0;
};

class NxSphereShape : public NxShape
{
public:
    virtual NxReal getRadius() const = 0;
};

class NxCapsuleShape : public NxShape
{
public:
    virtual NxReal getRadius() const = 0;
    virtual NxReal getHeight() const = 0;
};

// One rigid body. Teleports (setGlobal*) act at once and stop nothing; moves (moveGlobal*) of
// a kinematic actor are reached over the next simulate, with the velocity that takes it there
// (on a dynamic actor they teleport). Forces act over the next simulate call; impulses at once.
class NxActor
{
public:
    virtual ~NxActor() {}

    virtual NxScene& getScene() const = 0;
    virtual void setGlobalPose(const NxMat34& pose) = 0;
    virtual void setGlobalPosition(const NxVec3& position) = 0;
    virtual void setGlobalOrientation(const NxMat33& orientation) = 0;
    virtual NxMat34 getGlobalPose() const = 0;
    virtual NxVec3 getGlobalPosition() const = 0;
    virtual NxMat33 getGlobalOrientation() const = 0;
    virtual void moveGlobalPose(const NxMat34& pose) = 0;
    virtual void moveGlobalPosition(const NxVec3& position) = 0;
    virtual void moveGlobalOrientation(const NxMat33& orientation) = 0;
    virtual void setCMassOffsetLocalPose(const NxMat34& pose) = 0;
    virtual NxMat34 getCMassLocalPose() const = 0;
    virtual NxVec3 getCMassGlobalPosition() const = 0;
    virtual NxReal getMass() const = 0;
    virtual bool isDynamic() const = 0;
    virtual NxU32 getNbShapes() const = 0;
    virtual NxShape* const* getShapes() const = 0;
    virtual void setGroup(NxActorGroup group) = 0;
    virtual NxActorGroup getGroup() const = 0;
    virtual void raiseActorFlag(NxActorFlag flag) = 0;
    virtual void clearActorFlag(NxActorFlag flag) = 0;
    virtual bool readActorFlag(NxActorFlag flag) const = 0;
    virtual void raiseBodyFlag(NxBodyFlag flag) = 0;
    virtual void clearBodyFlag(NxBodyFlag flag) = 0;
    virtual bool readBodyFlag(NxBodyFlag flag) const = 0;
    virtual void setSolverIterationCount(NxU32 count) = 0;
    virtual NxU32 getSolverIterationCount() const = 0;
    virtual void setLinearDamping(NxReal damping) = 0;
    virtual NxReal getLinearDamping() const = 0;
    virtual void setAngularDamping(NxReal damping) = 0;
    virtual NxReal getAngularDamping() const = 0;
    virtual void setLinearVelocity(const NxVec3& velocity) = 0;
    virtual NxVec3 getLinearVelocity() const = 0;
    virtual void setAngularVelocity(const NxVec3& velocity) = 0;
    virtual NxVec3 getAngularVelocity() const = 0;
    virtual void setMaxAngularVelocity(NxReal limit) = 0;
    virtual NxReal getMaxAngularVelocity() const = 0;
    virtual void setLinearMomentum(const NxVec3& momentum) = 0;
    virtual NxVec3 getLinearMomentum() const = 0;
    virtual void setAngularMomentum(const NxVec3& momentum) = 0;
    virtual NxVec3 getAngularMomentum() const = 0;
    virtual void addForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual void addLocalForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual void addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode = NX_FORCE,
                               bool wakeup = true) = 0;
    virtual void addForceAtLocalPos(const NxVec3& force, const NxVec3& position, NxForceMode mode = NX_FORCE,
                                    bool wakeup = true) = 0;
    virtual void addLocalForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode = NX_FORCE,
                                    bool wakeup = true) = 0;
    virtual void addLocalForceAtLocalPos(const NxVec3& force, const NxVec3& position,
                                         NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual void addTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual void addLocalTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual bool isSleeping() const = 0;
    virtual void wakeUp() = 0;

    void* userData = nullptr;
};

struct NxContactPair
{
    NxActor* actors[2] = {nullptr, nullptr};
};

// Called by the scene, while a step is under way, for actor pairs whose groups ask for it.
class NxUserContactReport
{
public:
    virtual void onContactNotify(NxContactPair& pair, NxU32 events) = 0;

protected:
    virtual ~NxUserContactReport() {}
};

struct NxDebugPoint
{
    NxVec3 p;
    NxU32 color;  // 0xRRGGBB
};

struct NxDebugLine
{
    NxVec3 p0, p1;
    NxU32 color;
};

struct NxDebugTriangle
{
    NxVec3 p0, p1, p2;
    NxU32 color;
};

// The primitives of a scene's debug view, valid until the scene's next step or draw request.
class NxDebugRenderable
{
public:
    NxDebugRenderable(NxU32 nbPoints, const NxDebugPoint* points, NxU32 nbLines, const NxDebugLine* lines,
                      NxU32 nbTriangles, const NxDebugTriangle* triangles)
        : m_nbPoints(nbPoints), m_points(points), m_nbLines(nbLines), m_lines(lines), m_nbTriangles(nbTriangles),
          m_triangles(triangles)
    {
    }

    NxU32 getNbPoints() const { return m_nbPoints; }
    const NxDebugPoint* getPoints() const { return m_points; }
    NxU32 getNbLines() const { return m_nbLines; }
    const NxDebugLine* getLines() const { return m_lines; }
    NxU32 getNbTriangles() const { return m_nbTriangles; }
    const NxDebugTriangle* getTriangles() const { return m_triangles; }

private:
    NxU32 m_nbPoints;
    const NxDebugPoint* m_points;
    NxU32 m_nbLines;
    const NxDebugLine* m_lines;
    NxU32 m_nbTriangles;
    const NxDebugTriangle* m_triangles;
};

// One simulation world. simulate starts a step and fetchResults finishes it: until then poses
// read as before the step. With the fixed method, time accumulates across calls and each
// simulate runs as many whole sub-steps of maxTimestep as fit, at most maxIter of them; the
// time beyond that cap is dropped.
class NxScene
{
public:
    virtual ~NxScene() {}

    virtual NxActor* createActor(const NxActorDesc& desc) = 0;
    virtual void releaseActor(NxActor& actor) = 0;
    virtual NxMaterial* createMaterial(const NxMaterialDesc& desc) = 0;
    virtual NxMaterial* getMaterialFromIndex(NxMaterialIndex index) = 0;
    virtual NxU32 getNbMaterials() const = 0;
    virtual void setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags) = 0;
    virtual NxU32 getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const = 0;
    virtual void setGravity(const NxVec3& gravity) = 0;
    virtual void getGravity(NxVec3& gravity) = 0;
    virtual void setTiming(NxReal maxTimestep = 1.0f / 60.0f, NxU32 maxIter = 8,
                           NxTimeStepMethod method = NX_TIMESTEP_FIXED) = 0;
    virtual void getTiming(NxReal& maxTimestep, NxU32& maxIter, NxTimeStepMethod& method) const = 0;
    virtual void simulate(NxReal elapsedTime) = 0;
    virtual bool checkResults(NxSimulationStatus status, bool block = false) = 0;
    virtual bool fetchResults(NxSimulationStatus status, bool block = false, NxU32* errorState = nullptr) = 0;
    virtual void flushStream() = 0;
    virtual const NxDebugRenderable* getDebugRenderable() = 0;
    virtual NxU32 getNbActors() const = 0;
    virtual NxU32 getNbStaticShapes() const = 0;
    virtual NxU32 getNbDynamicShapes() const = 0;
    virtual NxU32 getTotalNbShapes() const = 0;
    virtual NxU32 getNbJoints() const = 0;
};

// The SDK object. Its parameters are global: every scene reads the values last set.
class NxPhysicsSDK
{
public:
    virtual void release() = 0;
    virtual bool setParameter(NxParameter parameter, NxReal value) = 0;
    virtual NxReal getParameter(NxParameter parameter) const = 0;
    virtual NxScene* createScene(const NxSceneDesc& desc) = 0;
    virtual void releaseScene(NxScene& scene) = 0;
    virtual NxU32 getNbScenes() const = 0;
    virtual NxConvexMesh* createConvexMesh(const NxStream& stream) = 0;
    virtual NxTriangleMesh* createTriangleMesh(const NxStream& stream) = 0;
    virtual NxU32 getNbConvexMeshes() const = 0;
    virtual NxU32 getNbTriangleMeshes() const = 0;

protected:
    virtual ~NxPhysicsSDK() {}
};

class NxUserAllocator;
class NxUserOutputStream;
enum NxSDKCreateError { NXCE_NO_ERROR = 0, NXCE_WRONG_VERSION = 2 };

// The process's one SDK (made on the first call, counted by the calls; release gives one
// back), or null when the version is not the one this SDK implements.
NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator = nullptr,
                                 NxUserOutputStream* outputStream = nullptr,
                                 const NxPhysicsSDKDesc& desc = NxPhysicsSDKDesc(),
                                 NxSDKCreateError* errorCode = nullptr);
