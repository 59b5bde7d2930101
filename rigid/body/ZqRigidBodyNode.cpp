/*
 * Turns connected geometry and attribute values into a rigid-body record and publishes a copy of
 * it on each unblocked evaluation. compute either blocks the output with an empty record or runs
 * reset when one is due, and then updateData. reset fills the geometry part of the shared working
 * record: readGeometry collects points through readMesh, triangulates each piece and may change
 * the collision shape to a box. updateData then refreshes matrices, inherited motion and settings.
 * A reset has to come before the first update, because it sets the matrix from which motion is
 * measured.
 */
#include "rigid/body/ZqRigidBodyNode.h"

#include "foundation/NodeInstanceCounter.h"

#include <maya/MAngle.h>
#include <maya/MDagPath.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MEulerRotation.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MFn.h>
#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MFnNurbsSurface.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTransform.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPointArray.h>
#include <maya/MSpace.h>
#include <maya/MTesselationParams.h>
#include <maya/MTransformationMatrix.h>

#include <cfloat>
#include <cmath>
#include <iostream>

// Maya binary scenes identify a node by this number, so changing it would stop saved scenes from
// finding the type.
const MTypeId ZqRigidBodyNode::id(0x1073C4);
const char* const ZqRigidBodyNode::typeName = "ZqRigidBody";

namespace {

// Hull bodies need between 5 and 255 points per part.
constexpr int kHullMinPoints = 5;
constexpr int kHullMaxPoints = 255;

// The other shapes are described by dimensions alone, so checkStandIn leaves them as they are even
// when no geometry is connected.
bool usesGeometry(std::int16_t shape)
{
    return shape == ZqRigidBodyNode::kHull || shape == ZqRigidBodyNode::kHeightField ||
           shape == ZqRigidBodyNode::kTerrain;
}

bool finite(const MPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The local matrix of the transform above the shape.
MMatrix parentMatrix(const MDagPath& shapePath)
{
    // Only the transform directly above the shape contributes; transforms higher in the hierarchy
    // are left out. A path with nothing to pop gives the identity.
    MDagPath parent = shapePath;
    if (!parent.pop())
        return MMatrix();
    return MFnTransform(parent).transformation().asMatrix();
}

// Rotation (XYZ) then translation, both in object space.
MMatrix rotateThenTranslate(const MVector& rotationAngles, const MVector& translation)
{
    // The angles are radians, as Maya's API expects.
    MTransformationMatrix t;
    const double rotation[3] = {rotationAngles.x, rotationAngles.y, rotationAngles.z};
    t.setRotation(rotation, MTransformationMatrix::kXYZ);
    t.setTranslation(translation, MSpace::kObject);
    return t.asMatrix();
}

MFloatMatrix toFloat(const MMatrix& m)
{
    float f[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            f[r][c] = static_cast<float>(m(r, c));
    return MFloatMatrix(f);
}

// The fourth component is 1 so that the value acts as a position, which a matrix can translate.
MFloatPoint floatPoint(const MVector& v)
{
    return MFloatPoint(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z), 1.0f);
}

} // namespace

// The number is taken once per instance and stays with the node; reset publishes it as the body
// id.
ZqRigidBodyNode::ZqRigidBodyNode() : number(takeNodeInstanceNumber()) {}

ZqRigidBodyNode::~ZqRigidBodyNode() = default;

void* ZqRigidBodyNode::creator() { return new ZqRigidBodyNode(); }

MStatus ZqRigidBodyNode::compute(const MPlug& plug, MDataBlock& block)
{
    // A node has no valid MObject yet while its constructor runs, so the helpers are bound to it
    // here.
    nodeFn.setObject(thisMObject());
    check.setNode(thisMObject());
    time = block.inputValue(Time).asTime();
    double start = 0.0;
    // Asks for the start of the animation range. If the query fails, only the reset at the start
    // time is lost; a pending reset still runs.
    const MStatus queried = MGlobal::executeCommand("playbackOptions -q -ast", start, false, false);

    if (blockOutput(block))
        return MS::kSuccess;
    // resetPending starts true, so the first unblocked evaluation resets whatever the time or the
    // flag. Later, with a range starting at 1, evaluations at time 1 reset only while ResetFlag is
    // on.
    if (resetPending || (queried && time.value() == start && block.inputValue(ResetFlag).asBool())) {
        reset(block);
        resetPending = false;
    }
    updateData(block);

    // updateData has filled RigidBodyInfo whichever plug was asked for, so it is marked clean too
    // and need not be computed again.
    block.setClean(MPlug(thisMObject(), RigidBodyInfo));
    block.setClean(plug);
    return MS::kSuccess;
}

bool ZqRigidBodyNode::blockOutput(MDataBlock& block)
{
    if (!block.inputValue(BlockFlag).asBool())
        return false;
    MFnPluginData fn;
    MObject empty = fn.create(ZqRigidBodyData::id);
    block.outputValue(RigidBodyInfo).set(empty);
    block.setClean(MPlug(thisMObject(), RigidBodyInfo));
    // Nothing is tracked while the node is blocked, so the stored matrix grows stale. The forced
    // reset keeps the first evaluation afterwards from reading the whole blocked movement as
    // velocity.
    resetPending = true;
    return true;
}

MStatus ZqRigidBodyNode::reset(MDataBlock& block)
{
    // Counts the current UI time units in one second, for example 24 with film time; updateData
    // uses it to turn an angle per frame into an angle per second.
    framesPerSecond = MTime(1.0, MTime::kSeconds).as(MTime::uiUnit());
    MPlug(thisMObject(), RigidBodyID).setValue(static_cast<int>(number));

    MPlug matrixPlug(thisMObject(), GeometryMatrix);
    MPlugArray sources;
    // Asks for incoming connections only. Without one, geometryName keeps its earlier value.
    if (matrixPlug.connectedTo(sources, true, false) && sources.length() > 0) {
        MDagPath path;
        if (MDagPath::getAPathTo(sources[0].node(), path))
            data.geometryName = path.fullPathName();
    }

    pivotUnconnected = !MPlug(thisMObject(), GeometryShapeRotPivot).isConnected();
    pivot = check.triple(block, GeometryShapeRotPivot);

    const MMatrix g = readGeometryMatrix(block);
    data.geometryMatrix = g;
    data.pivotMatrix = g;
    // Freezes the geometry's placement at the reset, so that readMesh can express the points
    // relative to it.
    referenceInverse = g.inverse();
    data.standInOption = block.inputValue(StandInOption).asShort();
    jitter = check.single(block, HeightFieldRandom);

    status = readGeometry();

    data.solverOption = block.inputValue(SolverOption).asShort();
    // updateData runs in the same evaluation, and with both matrices equal it finds no inherited
    // motion at a reset.
    previousGeometryMatrix = g;
    data.bodyId = number;
    data.heightFieldAxis = block.inputValue(HeightFieldAxis).asShort();
    data.heightFieldExtent = check.single(block, HeightFieldExtent);
    data.boxDimensions = checkedFloats(block, StandInBoxDimX, StandInBoxDimY, StandInBoxDimZ);
    data.sphereRadius = check.single(block, StandInSphereRadius);
    data.capsuleRadius = check.single(block, StandInCapsuleRadius);
    data.capsuleHeight = check.single(block, StandInCapsuleHeight);
    data.solverDelay = block.inputValue(RBSolverDelay).asInt();
    data.centreOfMassFlag = block.inputValue(CMassFlag).asBool();
    data.centreOfMassPose =
        toFloat(rotateThenTranslate(check.triple(block, CMassLocalRot), check.triple(block, CMassLocalPos)));
    return MS::kSuccess;
}

MStatus ZqRigidBodyNode::readGeometry()
{
    // A fixed seed gives each reset the same sequence, so the height-field jitter repeats from run
    // to run.
    random.seed(123);
    data.hulls.clear();
    data.pointCount = 0;
    data.polygonCount = 0;
    data.points.clear();
    data.polygonCounts.clear();
    data.polygonConnects.clear();
    data.valid = false;
    readFailed = false;

    MPlug shapes(thisMObject(), GeometryShape);
    // Elements are walked as they exist, so a sparse array still reads every connected shape.
    const unsigned n = shapes.numElements();
    // Counts array elements, connected or not. An element without a source adds no points, but it
    // still has its place in hulls.
    data.hullCount = static_cast<std::int32_t>(n);
    data.hulls.setLength(n);

    unsigned shapesRead = 0;
    for (unsigned i = 0; i < n; ++i) {
        ZqHullActorModel& model = data.hulls.at(i);
        MPlug message = shapes.elementByPhysicalIndex(i).child(GeometryShapeMsg);
        MPlugArray sources;
        if (!message.connectedTo(sources, true, false))
            continue;
        for (unsigned k = 0; k < sources.length(); ++k) {
            const MObject shape = sources[k].node();
            MDagPath path;
            MDagPath::getAPathTo(shape, path);
            if (shape.hasFn(MFn::kMesh)) {
                MStatus st;
                MFnMesh mesh(path, &st);
                if (!st) {
                    std::cout << path.fullPathName().asChar() << "\n"
                              << "MESH ERROR: " << st.errorString().asChar() << "\n";
                    // An earlier shape may already have set valid, so it is cleared again before
                    // the read is given up.
                    data.valid = false;
                    readFailed = true;
                    return st;
                }
                // n is the number of array elements, and readMesh uses it to choose how the points
                // are placed.
                readMesh(mesh, path, model, n);
                ++shapesRead;
            }
            if (shape.hasFn(MFn::kNurbsSurface)) {
                const MStatus st = readSurface(path, model, n);
                if (!st) {
                    data.valid = false;
                    readFailed = true;
                    return st;
                }
                ++shapesRead;
            }
        }
    }
    // Triangulation needs the complete point and polygon lists of each piece, so it waits until
    // the loop has read every shape.
    if (shapesRead > 0 && data.valid)
        buildPieceMeshes();
    checkStandIn(shapesRead);
    return MS::kSuccess;
}

MStatus ZqRigidBodyNode::readSurface(const MDagPath& shapePath, ZqHullActorModel& model, unsigned shapeCount)
{
    MStatus st;
    MFnNurbsSurface surface(shapePath, &st);
    if (!st)
        return st;
    MFnMeshData meshData;
    // Tessellating into a mesh data object keeps the result out of the scene; no mesh node is
    // created.
    tessellation = meshData.create();
    MTesselationParams params(MTesselationParams::kStandardFitFormat, MTesselationParams::kTriangles);
    surface.tesselate(params, tessellation);
    MFnMesh mesh(tessellation);
    // The path of the original surface is passed on because the tessellated mesh has no transform
    // of its own from which to take a parent matrix.
    return readMesh(mesh, shapePath, model, shapeCount);
}

// Adds one shape to two places at once: the merged arrays of the whole body and the piece's own
// model. Both get the same points, but the vertex indices differ.
MStatus ZqRigidBodyNode::readMesh(MFnMesh& mesh, const MDagPath& shapePath, ZqHullActorModel& model,
                                  unsigned shapeCount)
{
    const MMatrix t = parentMatrix(shapePath);
    // Polygon connects of the merged body arrays index the merged points, so each shape's
    // connects move by the vertices of the shapes read before it.
    const int offset = data.pointCount;
    const int vertexCount = mesh.numVertices();
    data.pointCount += vertexCount;
    data.polygonCount += mesh.numPolygons();

    MPointArray points;
    mesh.getPoints(points, MSpace::kObject);
    // Jitter moves the points before they are placed, along normals in object space, and only for
    // height fields.
    if (jitter > 0.0f && data.standInOption == kHeightField) {
        MFloatVectorArray normals;
        mesh.getNormals(normals, MSpace::kObject);
        for (unsigned j = 0; j < points.length(); ++j) {
            // Drawn for each vertex, even one that has no normal, so the random sequence stays in
            // step with the vertex index.
            const double u = random.next();
            // Centres the shift on zero: with jitter 0.2, a draw of 0.25 moves the point by 0.05
            // and a draw of 0.75 by -0.05.
            const float s = static_cast<float>(0.5 * jitter - u * jitter);
            // A mesh may list fewer normals than vertices: those vertices stay in place.
            if (j < normals.length())
                points[j] += MVector(normals[j] * s);
        }
    }

    // Several shapes are brought into the space of their transforms' parent so that they fit
    // together. A single shape is also taken back through the reset matrix; if that matrix equals
    // t, the product is the identity and the points stay in object space.
    const MMatrix m = shapeCount > 1 ? t : t * referenceInverse;
    // One shape with an unconnected pivot keeps its object-space points as they are.
    const bool place = !pivotUnconnected || shapeCount > 1;
    for (unsigned j = 0; j < points.length(); ++j) {
        if (place)
            points[j] = points[j] * m;
        // Makes the pivot the origin of the body's points, placed or not. updateData accounts for
        // this by moving pivotMatrix by the pivot.
        const MPoint q = points[j] - pivot;
        data.points.append(q);
        model.points.append(Zq::ZqPoint<float>(static_cast<float>(q.x), static_cast<float>(q.y),
                                               static_cast<float>(q.z), 1.0f));
    }

    const int polygons = mesh.numPolygons();
    for (int f = 0; f < polygons; ++f) {
        MIntArray vertices;
        mesh.getPolygonVertices(f, vertices);
        data.polygonCounts.append(static_cast<int>(vertices.length()));
        model.polygonCounts.append(static_cast<int>(vertices.length()));
        for (unsigned v = 0; v < vertices.length(); ++v) {
            // If the shapes before this one had 8 vertices, its vertex 3 becomes 11 in the merged
            // list and stays 3 in the model's own list.
            data.polygonConnects.append(vertices[v] + offset);
            model.polygonConnects.append(vertices[v]);
        }
    }
    data.valid = true;
    model.valid = true;
    return MS::kSuccess;
}

// Lets Maya triangulate each piece: the model's polygons are rebuilt as a temporary mesh, whose
// triangles are stored as indices into that model's own points.
void ZqRigidBodyNode::buildPieceMeshes()
{
    const unsigned count = static_cast<unsigned>(data.hullCount);
    for (unsigned i = 0; i < count && i < data.hulls.length(); ++i) {
        ZqHullActorModel& model = data.hulls.at(i);
        // Pieces that readMesh never filled have no polygons to build from.
        if (!model.valid)
            continue;
        MFloatPointArray points;
        for (std::size_t j = 0; j < model.points.length(); ++j) {
            const auto& p = model.points.at(j);
            points.append(MFloatPoint(p.x(), p.y(), p.z()));
        }
        MIntArray counts;
        for (std::size_t j = 0; j < model.polygonCounts.length(); ++j)
            counts.append(model.polygonCounts.at(j));
        MIntArray connects;
        for (std::size_t j = 0; j < model.polygonConnects.length(); ++j)
            connects.append(model.polygonConnects.at(j));

        MFnMeshData meshData;
        // The holder owns the temporary mesh, so it stays outside the scene, and the iterator
        // below walks it through the same object.
        MObject holder = meshData.create();
        MFnMesh fn;
        MObject mesh = fn.create(static_cast<int>(points.length()), static_cast<int>(counts.length()), points, counts,
                                 connects, holder);
        model.triangleIndices.clear();
        for (MItMeshPolygon it(holder); !it.isDone(); it.next()) {
            int triangles = 0;
            it.numTriangles(triangles);
            MIntArray list;
            // A polygon that is already one triangle supplies its own vertex list; larger ones are
            // split, and each triangle lists three vertices.
            if (triangles == 1) {
                it.getVertices(list);
            } else {
                MPointArray corners;
                it.getTriangles(corners, list, MSpace::kObject);
            }
            // Limits the copy to the indices really returned. A quad splits into 2 triangles and
            // gives 6 indices.
            const unsigned take = std::min<unsigned>(3u * static_cast<unsigned>(triangles), list.length());
            for (unsigned k = 0; k < take; ++k)
                model.triangleIndices.append(list[k]);
        }
        // A cube of six quads ends with 36 indices and 12 triangles.
        model.triangleCount = static_cast<std::int32_t>(model.triangleIndices.length() / 3);
        (void)mesh;
    }
}

void ZqRigidBodyNode::checkStandIn(unsigned shapesRead)
{
    if (!usesGeometry(data.standInOption))
        return;
    // Shapes built from the geometry need real points: without them the body stands in as a box.
    bool broken = shapesRead == 0 || data.pointCount == 0;
    for (unsigned j = 0; j < data.points.length() && !broken; ++j)
        broken = !finite(data.points[j]);
    if (broken) {
        // The fallback lasts until the next reset, since only reset reads the option again.
        MGlobal::displayWarning(MString("ZqRigidBody: ") + nodeFn.name() +
                                " has no usable geometry (no shape, no points or non-finite points); using a Box");
        data.standInOption = kBox;
        return;
    }
    if (data.standInOption != kHull || data.hulls.length() == 0)
        return;
    // A single part outside the limits makes the whole body a box: with parts of 40 and 300
    // points, neither is used as a hull. A part without points fails the lower limit too.
    for (std::size_t i = 0; i < data.hulls.length(); ++i) {
        const int points = static_cast<int>(data.hulls.at(i).points.length());
        if (points > kHullMaxPoints || points < kHullMinPoints) {
            data.standInOption = kBox;
            return;
        }
    }
}

// Runs after any reset of the same evaluation. It derives the motion from the previous matrix,
// refreshes the remaining settings and publishes a copy.
MStatus ZqRigidBodyNode::updateData(MDataBlock& block)
{
    const MMatrix g = readGeometryMatrix(block);
    data.geometryMatrix = g;
    data.pivotMatrix = g;
    const double k = check.real(block, InheritLocalMotion);
    data.inheritLocalMotion = k;

    const MTransformationMatrix current(g);
    const MTransformationMatrix previous(previousGeometryMatrix);
    data.inheritedVelocity =
        k * (current.getTranslation(MSpace::kWorld) - previous.getTranslation(MSpace::kWorld));
    const MEulerRotation ec = current.eulerRotation();
    // The same orientation has many sets of Euler angles, so the previous one is rewritten to lie
    // nearest the current. A turn from 179 to -179 degrees then counts as 2 degrees instead of
    // -358.
    const MEulerRotation ep = previous.eulerRotation().closestSolution(ec);
    // With k = 1 and 24 frames per second, a change of 0.1 radians gives 2.4 radians per second.
    data.inheritedAngularVelocity = k * framesPerSecond * MVector(ec.x - ep.x, ec.y - ep.y, ec.z - ep.z);
    // Stored only after both differences are taken; any earlier and they would be zero.
    previousGeometryMatrix = g;

    pivot = check.triple(block, GeometryShapeRotPivot);
    MTransformationMatrix world(g);
    // The stored points are relative to the pivot, so the body's frame is moved by the pivot along
    // the geometry's own axes.
    world.addTranslation(pivot, MSpace::kObject);
    data.pivotMatrix = world.asMatrix();
    data.standInMatrix =
        rotateThenTranslate(check.triple(block, StandInRotate), check.triple(block, StandInTranslate));

    copySettings(block);

    MFnPluginData fn;
    // Each evaluation hands out a new data object filled by copyFrom, while data stays behind as
    // the working record for the next one.
    output = fn.create(ZqRigidBodyData::id);
    static_cast<ZqRigidBodyData*>(fn.data())->copyFrom(data);
    block.outputValue(RigidBodyInfo).set(output);
    return MS::kSuccess;
}

// Copies the settings that may change without a reset. Numbers read as float or double pass
// through check, while flags, options and the iteration count come straight from the data block.
// Anything that alters the collision geometry belongs in reset instead.
void ZqRigidBodyNode::copySettings(MDataBlock& block)
{
    auto f = [&](const MObject& a) { return check.single(block, a); };
    auto d = [&](const MObject& a) { return check.real(block, a); };
    auto s = [&](const MObject& a) { return block.inputValue(a).asShort(); };
    auto b = [&](const MObject& a) { return block.inputValue(a).asBool(); };
    data.density = f(Density);
    data.dynamicFriction = f(DynamicFriction);
    data.staticFriction = f(StaticFriction);
    data.bounciness = f(Bounciness);
    data.linearDamping = f(LinearDamping);
    data.angularDamping = f(AngularDamping);
    data.solverIterations = block.inputValue(SolverIterationCount).asInt();
    data.smoothMeshCollision = b(SmoothMeshCollisionFlag);
    data.collision = b(CollisionFlag);
    data.response = b(ResponseFlag);
    data.maxAngularVelocity = f(MaxAngularVelocity);
    data.maxLinearVelocity = f(MaxLinearVelocity);
    data.enabled = b(EnableFlag);

    data.forceMode = s(ForceMode);
    data.forceOption = s(ForceOption);
    data.force = checkedFloats(block, ForceX, ForceY, ForceZ);
    data.forcePosition = floatPoint(check.triple(block, ForcePos));
    data.torqueMode = s(TorqueMode);
    data.torqueOption = s(TorqueOption);
    data.torque = checkedFloats(block, TorqueX, TorqueY, TorqueZ);
    data.snapForceMode = s(SnapForceMode);
    data.snapForceOption = s(SnapForceOption);
    data.snapForce = checkedFloats(block, SnapForceX, SnapForceY, SnapForceZ);
    data.snapForcePosition = floatPoint(check.triple(block, SnapForcePos));
    data.snapTorqueMode = s(SnapTorqueMode);
    data.snapTorqueOption = s(SnapTorqueOption);
    data.snapTorque = checkedFloats(block, SnapTorqueX, SnapTorqueY, SnapTorqueZ);

    data.snapOption = s(SnapOption);
    data.snapTime = d(SnapTime);
    data.snapDamping = d(SnapDamping);
    data.tensileOption = s(TensileOption);
    data.trajectoryOption = s(TrajectoryOption);
    data.tensile = d(Tensile);
    data.randomRotation = d(RandomRotation);
    data.randomTrajectory = d(RandomTrajectory);
    data.randomVelocity = d(RandomVelocity);
    data.inheritedRotation = d(InheritedRotation);

    // The Bt choices go into fields of their own, so they never overwrite the general force and
    // torque modes set above.
    data.btSnapForceMode = s(BtSnapForceMode);
    data.btSnapForceOption = s(BtSnapForceOption);
    data.btSnapTorqueMode = s(BtSnapTorqueMode);
    data.btForceMode = s(BtForceMode);
    data.btForceOption = s(BtForceOption);
    data.btTorqueMode = s(BtTorqueMode);
}

MFloatVector ZqRigidBodyNode::checkedFloats(MDataBlock& block, const MObject& x, const MObject& y, const MObject& z)
{
    return MFloatVector(check.single(block, x), check.single(block, y), check.single(block, z));
}

// reset and updateData both take the matrix from here, so neither sees an unusable one and both
// fall back to the same value.
MMatrix ZqRigidBodyNode::readGeometryMatrix(MDataBlock& block)
{
    const MMatrix g = block.inputValue(GeometryMatrix).asMatrix();
    bool usable = true;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            usable = usable && std::isfinite(g(r, c)) && std::fabs(g(r, c)) <= FLT_MAX;
    if (usable) {
        // Remembered as the fallback, and the warning is armed again for the next unusable matrix.
        goodGeometryMatrix = g;
        geometryMatrixRefused = false;
        return g;
    }
    // A transform that is not a number (a NaN typed into it, or a parent scaled past any
    // number) would reach the glue solver and the rigid-body solver as it is.
    if (!geometryMatrixRefused)
        MGlobal::displayWarning(MString("ZqRigidBody ") + nodeFn.name() +
                                ": GeometryMatrix refused (not a finite number); using the last usable one");
    // Without this flag a bad matrix would warn on every evaluation, and twice in one that resets.
    geometryMatrixRefused = true;
    return goodGeometryMatrix;
}
