/*
 * Carries rigid pieces on a moving NURBS surface from inside a Maya node: an evaluation hands the
 * surfaces and piece data to a ZqGlue engine and writes its per-piece results to the output
 * arrays. At the start frame, or on a first evaluation at another time, reset rebuilds the
 * surfaces, the slots and the held copies; then, as on later frames, readInputs refreshes the
 * surfaces and step advances the engine. Two numberings meet in slotList: engine piece i is the
 * array element with logical index slotList[i], and heldCopies[i] holds its data. The engine
 * borrows the surfaces, the particle binding and the held copies, so its pointers must be renewed
 * whenever the node replaces one of them.
 */
#include "debris/ZqGlueSolverNode.h"

#include "debris/SolverAttributes.h"
#include "debris/SolverSupport.h"
#include "foundation/AttributeError.h"
#include "foundation/Surface.h"
#include "foundation/ZqRigidBodyData.h"

#include <maya/MAngle.h>
#include <maya/MArrayDataBuilder.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnPluginData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MTransformationMatrix.h>

// Maya identifies the node type in binary scene files by this number, so changing it breaks the
// loading of scenes already saved.
const MTypeId ZqGlueSolverNode::id(0x1073C5);
const char* const ZqGlueSolverNode::typeName = "GlueSolver";

// These handles are shared by all nodes of the type and stay null until initialize has run, which
// Maya does once when the type is registered.
MObject ZqGlueSolverNode::Time;
MObject ZqGlueSolverNode::BlockFlag;
MObject ZqGlueSolverNode::Seed;
MObject ZqGlueSolverNode::Owner;
MObject ZqGlueSolverNode::ParticleEvent;
MObject ZqGlueSolverNode::ParticlePos;
MObject ZqGlueSolverNode::ParticleVel;
MObject ZqGlueSolverNode::ParticleMass;
MObject ZqGlueSolverNode::ParticleDeltaTime;
MObject ZqGlueSolverNode::ParticleData;
MObject ZqGlueSolverNode::OutParticleForce;
MObject ZqGlueSolverNode::SourceCG;
MObject ZqGlueSolverNode::TargetCG;
MObject ZqGlueSolverNode::OutTranslateX;
MObject ZqGlueSolverNode::OutTranslateY;
MObject ZqGlueSolverNode::OutTranslateZ;
MObject ZqGlueSolverNode::OutTranslate;
MObject ZqGlueSolverNode::OutRotateX;
MObject ZqGlueSolverNode::OutRotateY;
MObject ZqGlueSolverNode::OutRotateZ;
MObject ZqGlueSolverNode::OutRotate;
MObject ZqGlueSolverNode::InDetailInfo;
MObject ZqGlueSolverNode::OutDetailInfo;

namespace {

const char* const kClass = "ZqGlueSolverNode";

// Makes a single, input-only surface attribute. The caller must test status, because the attribute
// is returned on failure too; initialize turns TargetCG into an array afterwards.
MObject createSurfaceInput(const char* longName, const char* shortName, MStatus& status)
{
    MFnTypedAttribute fn;
    MObject attribute = fn.create(longName, shortName, MFnData::kNurbsSurface, MObject::kNullObj, &status);
    if (failed(status, attributeError(kClass, longName)))
        return attribute;
    fn.setReadable(false);
    fn.setStorable(false);
    return attribute;
}

MObject createBodyArray(const char* longName, const char* shortName, const MString& message, bool input,
                        MStatus& status)
{
    MFnTypedAttribute fn;
    MObject attribute = fn.create(longName, shortName, ZqRigidBodyData::id, MObject::kNullObj, &status);
    if (failed(status, message))
        return attribute;
    fn.setArray(true);
    fn.setStorable(false);
    // Disconnecting a piece deletes its array element, so no stale element lingers for later
    // evaluations to find.
    fn.setDisconnectBehavior(MFnAttribute::kDelete);
    if (input) {
        fn.setReadable(false);
    } else {
        fn.setWritable(false);
        // Needed for step, which fills OutDetailInfo through an array data builder; Maya refuses a
        // builder on an attribute without this flag.
        fn.setUsesArrayDataBuilder(true);
    }
    return attribute;
}

// The plug-in data on an element of an input array, when it holds a RigidBodyData.
const ZqRigidBodyData* bodyAt(MArrayDataHandle& array, unsigned logicalIndex)
{
    // Fails when the array has no element with this logical index, which callers see as null, the
    // same as an element of the wrong type.
    if (!array.jumpToElement(logicalIndex))
        return nullptr;
    const MPxData* data = array.inputValue().asPluginData();
    // The type id is compared before the cast because asPluginData returns only the base class.
    // The result points into the data block and is not owned by the caller.
    return data && data->typeId() == ZqRigidBodyData::id ? static_cast<const ZqRigidBodyData*>(data) : nullptr;
}

// The surface data on an element, or a null object.
bool hasSurface(MDataHandle handle)
{
    return !handle.data().isNull();
}

MVector asVector(const MPoint& p)
{
    return MVector(p.x, p.y, p.z);
}

} // namespace

void* ZqGlueSolverNode::creator()
{
    return new ZqGlueSolverNode;
}

// The engine takes the raw pointer from particles, so particles must stay declared before engine
// in the class: members are built in declaration order, whatever the order written here.
ZqGlueSolverNode::ZqGlueSolverNode() : particles(new ZqParticle), engine(new ZqGlue(particles.get())) {}

ZqGlueSolverNode::~ZqGlueSolverNode()
{
    // The engine borrows the models, the binding and the held copies: it goes first.
    engine.reset();
    target.reset();
    source.reset();
    pressure.reset();
    particles.reset();
}

MStatus ZqGlueSolverNode::initialize()
{
    MStatus st;
    {
        MFnUnitAttribute fn;
        Time = fn.create("Time", "tim", MFnUnitAttribute::kTime, 0.0, &st);
        if (failed(st, attributeError(kClass, "inputTime")))
            return st;
    }
    {
        MFnNumericAttribute fn;
        BlockFlag = fn.create("BlockFlag", "bf", MFnNumericData::kBoolean, 0.0, &st);
        if (failed(st, attributeError(kClass, "BlockFlag")))
            return st;
        Seed = fn.create("Seed", "sed", MFnNumericData::kShort, 7.0, &st);
        if (failed(st, attributeError(kClass, "Seed")))
            return st;
        // The function set is attached to the attribute it created last, so this range and the
        // keyable flag apply to Seed and not to BlockFlag. Soft limits shape the slider only; a
        // typed value such as 300 is still accepted.
        fn.setSoftMin(0.0);
        fn.setSoftMax(250.0);
        fn.setKeyable(true);
    }
    {
        MFnMessageAttribute fn;
        Owner = fn.create("Owner", "own", &st);
        if (failed(st, "ERROR creating ZqDebtailSolverNode data attribute (Owner)"))
            return st;
        fn.setHidden(true);
    }
    st = createParticleAttributes(kClass, "ParticleEvent",
                                  {ParticleEvent, ParticlePos, ParticleVel, ParticleMass, ParticleDeltaTime,
                                   ParticleData, OutParticleForce});
    if (!st)
        return st;
    SourceCG = createSurfaceInput("SourceCG", "src", st);
    if (!st)
        return st;
    TargetCG = createSurfaceInput("TargetCG", "trg", st);
    if (!st)
        return st;
    // Element 0 is read as the deform target and element 1 as the pressure surface, so this input
    // has to be an array.
    MFnTypedAttribute(TargetCG).setArray(true);
    st = createPieceTransformAttributes(kClass, true,
                                        {OutTranslateX, OutTranslateY, OutTranslateZ, OutTranslate, OutRotateX,
                                         OutRotateY, OutRotateZ, OutRotate});
    if (!st)
        return st;
    InDetailInfo =
        createBodyArray("InDetailInfo", "idti", "ERROR creating ZqGlueSolverNodeTest data attribute (InDetailInfo)",
                        true, st);
    if (!st)
        return st;
    OutDetailInfo = createBodyArray("OutDetailInfo", "odti", attributeError(kClass, "OutDetailInfo"), false, st);
    if (!st)
        return st;

    // Compounds are listed by their parent alone, since Maya adds the children of OutTranslate,
    // OutRotate and ParticleData along with it.
    st = addTaggedAttributes(&ZqGlueSolverNode::addAttribute, {
        {Seed, "addAttribute3a"},          {Time, "addAttribute4"},           {Owner, "addAttribute4"},
        {OutTranslate, "addAttributeR4d"}, {OutRotate, "addAttributeR5"},     {TargetCG, "addAttribute26"},
        {SourceCG, "addAttribute27"},      {BlockFlag, "addAttribute33"},     {OutDetailInfo, "addAttribute35"},
        {InDetailInfo, "addAttribute35"},  {ParticleEvent, "addAttribute2b"}, {ParticleData, "addAttribute2g"},
        {OutParticleForce, "addAttribute2h"},
    });
    if (!st)
        return st;

    // Only the first declaration is checked, as it always was.
    st = attributeAffects(Time, OutParticleForce);
    if (failed(st, "attributeAffects"))
        return st;
    for (const MObject* target :
         {&OutTranslateX, &OutTranslateY, &OutTranslateZ, &OutRotateX, &OutRotateY, &OutRotateZ, &OutDetailInfo})
        attributeAffects(Time, *target);
    // New piece data dirties the transforms as well as the details, whereas the two surface inputs
    // below dirty OutDetailInfo alone; between frames the transforms rely on Time.
    for (const MObject* target : {&OutDetailInfo, &OutTranslate, &OutRotate})
        attributeAffects(InDetailInfo, *target);
    attributeAffects(SourceCG, OutDetailInfo);
    attributeAffects(TargetCG, OutDetailInfo);
    return MS::kSuccess;
}

// One step fills all three arrays for every slot, so they are cleaned together whichever plug was
// asked for. Otherwise a request for a second element at the same time would run step again,
// advancing the engine and the state counters twice.
void ZqGlueSolverNode::markOutputsClean(MDataBlock& block, const MPlug& plug)
{
    for (const MObject* array : {&OutTranslate, &OutRotate, &OutDetailInfo})
        block.outputArrayValue(*array).setAllClean();
    block.setClean(plug);
}

// The order matters: forces are published first, then the seed is read, then a start frame resets,
// and only then are inputs read and the step taken. Success is returned even when the set-up
// fails, leaving the outputs clean with what they held.
MStatus ZqGlueSolverNode::compute(const MPlug& plug, MDataBlock& block)
{
    nodeFn.setObject(thisMObject());
    time = block.inputValue(Time).asTime();
    engine->currentTimeValue = time.value();
    const double start = animationStart();
    blocked = block.inputValue(BlockFlag).asBool();
    // A first evaluation counts as a start frame, so a scene opened in the middle of its range
    // still gets its set-up.
    const bool startFrame = isAnimationStart(time, start) || firstEvaluation;
    // Blocking freezes the outputs at their last values but does not suppress the set-up at the
    // start frame.
    if (blocked && !startFrame) {
        block.setClean(OutParticleForce);
        markOutputsClean(block, plug);
        return MS::kSuccess;
    }

    // The forces of the previous evaluation's step reach the shape now.
    forceObject = publishForces(block, OutParticleForce, particles->forces, engine->nextParticle, forceData);
    // A request for the force alone ends here without a step, so it neither moves the engine on
    // nor clears firstEvaluation.
    if (plug == OutParticleForce)
        return MS::kSuccess;

    readSeed(block);
    if (startFrame) {
        if (!reset(block)) {
            // Tried again at the next evaluation, whatever its time.
            block.setClean(OutParticleForce);
            markOutputsClean(block, plug);
            return MS::kSuccess;
        }
        firstEvaluation = false;
    }
    // This also runs on the start frame straight after a successful reset, so the outputs already
    // hold one engine update there.
    if (readInputs(block))
        step(block);
    markOutputsClean(block, plug);
    return MS::kSuccess;
}

// Runs ahead of reset in compute, so the engine has its seed and node before it attaches the
// pieces.
void ZqGlueSolverNode::readSeed(MDataBlock& block)
{
    engine->seed = block.inputValue(Seed).asShort();
    engine->node = thisMObject();
}

// Repeated at every step because the handles belong to the data block of the current evaluation.
// The path is the one reset found and is not looked up again here.
void ZqGlueSolverNode::bindParticles(MDataBlock& block)
{
    MDataHandle data = block.inputValue(ParticleData);
    particles->bind(particlePath, data.child(ParticlePos), data.child(ParticleVel), block.inputValue(ParticleEvent));
}

// Rebuilds the run from the current connections. Slots and pieceCount are settled even if a
// surface is missing; in that case it fails before the engine's own reset, and compute skips the
// step.
MStatus ZqGlueSolverNode::reset(MDataBlock& block)
{
    source.reset();
    target.reset();
    pressure.reset();
    // The surfaces were just destroyed, so the engine's pointers are nulled at once; those whose
    // input is absent stay null.
    engine->sourceSurface = nullptr;
    engine->targetSurfaces[0] = engine->targetSurfaces[1] = nullptr;
    block.outputArrayValue(OutTranslate).setAllClean();
    block.outputArrayValue(OutRotate).setAllClean();

    MArrayDataHandle targets = block.inputArrayValue(TargetCG);
    const MPlug targetPlug(thisMObject(), TargetCG);
    for (unsigned index = 0; index < 2; ++index) {
        if (!targetPlug.elementByLogicalIndex(index).isConnected() || !targets.jumpToElement(index))
            continue;
        const MDataHandle handle = targets.inputValue();
        if (!hasSurface(handle))
            continue;
        (index == 0 ? target : pressure).reset(new Surface(handle, 0));
    }
    engine->targetSurfaces[0] = target.get();
    engine->targetSurfaces[1] = pressure.get();
    const MDataHandle sourceHandle = block.inputValue(SourceCG, &status);
    if (status && hasSurface(sourceHandle)) {
        source.reset(new Surface(sourceHandle, 0));
        engine->sourceSurface = source.get();
    }

    const MPlug dataPlug(thisMObject(), ParticleData);
    if (dataPlug.isConnected() && MPlug(thisMObject(), ParticleEvent).isConnected()) {
        particlePath = upstreamPath(dataPlug);
        bindParticles(block);
    }
    // The engine numbers particles from 0 again, so springs of the last run no longer apply.
    particles->clearSprings();

    slotCount = 0;
    slotList.clear();
    MArrayDataHandle translates = block.outputArrayValue(OutTranslate);
    const MPlug translatePlug(thisMObject(), OutTranslate);
    const MPlug detailPlug(thisMObject(), InDetailInfo);
    const unsigned elements = translates.elementCount();
    // A slot needs both its transform output, as a compound or through its X child, and its
    // InDetailInfo element connected. With outputs 0, 2 and 5 connected but details only at 0 and
    // 5, slotList becomes {0, 5} and engine piece 1 is logical element 5. Maya walks array
    // elements in ascending logical order, which keeps the list sorted as findIndex requires.
    for (unsigned e = 0; e < elements; ++e) {
        if (!translates.jumpToArrayElement(e))
            break;
        const unsigned k = translates.elementIndex();
        const MPlug element = translatePlug.elementByLogicalIndex(k);
        if ((element.isConnected() || element.child(OutTranslateX).isConnected()) &&
            detailPlug.elementByLogicalIndex(k).isConnected()) {
            slotList.append(static_cast<int>(k));
            ++slotCount;
        }
    }
    while (heldCopies.size() < slotCount)
        heldCopies.emplace_back(new ZqRigidBodyData);
    // The engine gets the address of the vector itself, so growing it in a later run does not
    // leave this pointer dangling.
    engine->pieceTable = &heldCopies;

    refreshPieces();
    MArrayDataHandle details = block.inputArrayValue(InDetailInfo);
    for (unsigned i = 0; i < slotCount; ++i) {
        const ZqRigidBodyData* data = bodyAt(details, static_cast<unsigned>(slotList[i]));
        // A ZqRigidBody node that has not published yet leaves the piece out of this run.
        if (!data)
            continue;
        ZqRigidBodyData& copy = *heldCopies[i];
        preparePiece(copy, *data);
        if (!copy.valid)
            continue;
        // Only the pivot's scale is applied to the chord and centre; its translation and rotation
        // become the piece's start transform. With a scale of 2, a translation of (10, 0, 0) and a
        // centre of (1, 0, 0), the centre becomes (2, 0, 0) and outTranslation (12, 0, 0).
        const MTransformationMatrix g(copy.pivotMatrix);
        const MMatrix scale = g.asScaleMatrix();
        copy.chordStart = copy.chordStart * scale;
        copy.chordEnd = copy.chordEnd * scale;
        copy.centre = copy.centre * scale;
        copy.outTranslation = g.getTranslation(MSpace::kTransform) + asVector(copy.centre);
        double r[3];
        // getRotation writes the order it used into this argument; the angles are in radians.
        MTransformationMatrix::RotationOrder order = MTransformationMatrix::kXYZ;
        g.getRotation(r, order);
        copy.outRotation = MVector(r[0], r[1], r[2]);
    }
    engine->pieceCount = slotCount;
    if (!source || !target)
        return MS::kFailure;
    return engine->reset();
}

// Touches the copies of the current slots only; surplus ones kept from a larger run are left
// alone.
void ZqGlueSolverNode::refreshPieces()
{
    for (std::uint32_t i = 0; i < slotCount; ++i)
        heldCopies[i]->reset();
}

// Copies the input, then finds the longest chord by comparing every pair of points, so the cost
// grows with the square of their number. For (0,0,0), (3,0,0) and (3,4,0) the squared distances
// are 9, 25 and 16, so the chord joins the first and last points and the centre is (1.5, 2, 0).
// Invalid data is a success here; the caller must test copy.valid.
MStatus ZqGlueSolverNode::preparePiece(ZqRigidBodyData& copy, const ZqRigidBodyData& data)
{
    copy.copyFrom(data);
    if (!copy.valid)
        return MS::kSuccess;
    // The two vertices farthest apart; the first pair found wins a tie.
    const unsigned n = copy.points.length();
    double best = 0.0;
    unsigned bestI = 0, bestJ = 0;
    for (unsigned i = 0; i < n; ++i) {
        const MPoint& a = copy.points[i];
        for (unsigned j = i + 1; j < n; ++j) {
            const MPoint& b = copy.points[j];
            const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
            const double d = dx * dx + dy * dy + dz * dz;
            if (d > best) {
                best = d;
                bestI = i;
                bestJ = j;
            }
        }
    }
    // With fewer than two points, or all of them coincident, best stays 0 and the chord that came
    // with the copy is kept.
    if (best > 0.0) {
        copy.chordStart = copy.points[bestI];
        copy.chordEnd = copy.points[bestJ];
    }
    copy.centre = MPoint((asVector(copy.chordStart) + asVector(copy.chordEnd)) * 0.5);
    return MS::kSuccess;
}

// Returns false when a required surface is gone, and compute then skips the step.
bool ZqGlueSolverNode::readInputs(MDataBlock& block)
{
    // A surface taken away since the set-up leaves the pieces where they are.
    const MDataHandle sourceHandle = block.inputValue(SourceCG);
    MArrayDataHandle targets = block.inputArrayValue(TargetCG);
    if (!source || !target || !hasSurface(sourceHandle) || !targets.jumpToElement(0) ||
        !hasSurface(targets.inputValue()))
        return false;
    // The surfaces are re-read in place rather than recreated, so the pointers the engine got in
    // reset stay valid.
    source->readFromHandle(sourceHandle);
    target->readFromHandle(targets.inputValue());
    // The pressure surface is optional: if its input disappears during a run, the shape read last
    // stays in use.
    if (pressure && targets.jumpToElement(1) && hasSurface(targets.inputValue()))
        pressure->readFromHandle(targets.inputValue());
    bindParticles(block);
    engine->transform = MTransformationMatrix(source->geometryMatrix);
    engine->transform2 = MTransformationMatrix(target->geometryMatrix);
    return true;
}

// Binary search from a logical index to an engine index, relying on slotList being ascending. In
// {0, 2, 5}, looking for 5 tests 2, then 5, and returns 2; looking for 3 ends with low above high
// and returns -1, as does an empty list.
int ZqGlueSolverNode::findIndex(int logicalIndex) const
{
    int low = 0, high = static_cast<int>(slotCount) - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int value = slotList[static_cast<unsigned>(mid)];
        if (value == logicalIndex)
            return mid;
        if (value < logicalIndex)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

void ZqGlueSolverNode::step(MDataBlock& block)
{
    // Computed before the update, from the particles readInputs has just bound, so a spring added
    // during this update first produces a force at the next step.
    particles->computeSpringForces(100.0, 5.0);
    engine->update(time);

    MArrayDataHandle translates = block.outputArrayValue(OutTranslate);
    MArrayDataHandle rotates = block.outputArrayValue(OutRotate);
    MArrayDataBuilder translateBuilder = translates.builder();
    MArrayDataBuilder rotateBuilder = rotates.builder();
    // addElement returns the existing element for a logical index or creates it, so k is a logical
    // index here and not an engine index.
    auto setTranslate = [&](unsigned k, const MVector& t) {
        MDataHandle h = translateBuilder.addElement(k);
        h.child(OutTranslateX).set(t.x);
        h.child(OutTranslateY).set(t.y);
        h.child(OutTranslateZ).set(t.z);
    };
    auto setRotate = [&](unsigned k, const MVector& r) {
        MDataHandle h = rotateBuilder.addElement(k);
        h.child(OutRotateX).set(MAngle(r.x, MAngle::kRadians));
        h.child(OutRotateY).set(MAngle(r.y, MAngle::kRadians));
        h.child(OutRotateZ).set(MAngle(r.z, MAngle::kRadians));
    };
    const unsigned existing = translates.elementCount();
    // Every existing transform is zeroed first, so an element without a slot, or whose bit in
    // engine->glued is clear, does not keep the value of an earlier frame.
    for (unsigned e = 0; e < existing; ++e) {
        if (!translates.jumpToArrayElement(e))
            break;
        const unsigned k = translates.elementIndex();
        setTranslate(k, MVector(0.0, 0.0, 0.0));
        setRotate(k, MVector(0.0, 0.0, 0.0));
    }
    // The bound on rotations protects against an engine whose arrays hold fewer pieces than the
    // node has slots.
    for (std::uint32_t i = 0; i < slotCount && i < engine->rotations.length(); ++i) {
        if (!engine->glued->test(i))
            continue;
        const unsigned k = static_cast<unsigned>(slotList[i]);
        setRotate(k, engine->rotations[i]);
        setTranslate(k, engine->translations[i]);
        // The counter is raised on the held copy before the loop below copies it to the output.
        // The comparison is strict: with a solverDelay of 3, an age of 3 leaves state alone, while
        // ages 4 and 5 add one each.
        ZqRigidBodyData& copy = *heldCopies[i];
        // The rigid-body solver takes the piece over on the evaluation the counter reaches 1.
        if (copy.solverOption == 1 && engine->ages[i] > copy.solverDelay)
            copy.state += 1;
    }
    // The elements written through the builders reach the outputs only when the builders are set
    // back on the handles.
    translates.set(translateBuilder);
    rotates.set(rotateBuilder);

    MArrayDataHandle outDetails = block.outputArrayValue(OutDetailInfo);
    MArrayDataBuilder detailBuilder = outDetails.builder();
    MArrayDataHandle inDetails = block.inputArrayValue(InDetailInfo);
    const MPlug inPlug(thisMObject(), InDetailInfo);
    const MMatrix targetMatrix = target->geometryMatrix;
    const unsigned details = outDetails.elementCount();
    MIntArray indices;
    for (unsigned e = 0; e < details; ++e)
        if (outDetails.jumpToArrayElement(e))
            indices.append(static_cast<int>(outDetails.elementIndex()));
    for (unsigned e = 0; e < indices.length(); ++e) {
        const unsigned logical = static_cast<unsigned>(indices[e]);
        // A new data object is made for each element at every step, and object keeps it alive; r
        // merely points into it. If creation fails, the element is left as it was.
        MFnPluginData fn;
        MObject object = fn.create(ZqRigidBodyData::id, &status);
        auto* r = status ? static_cast<ZqRigidBodyData*>(fn.data()) : nullptr;
        if (!r)
            continue;
        const int k = findIndex(static_cast<int>(logical));
        const ZqRigidBodyData* data =
            k >= 0 && inPlug.elementByLogicalIndex(logical).isConnected() ? bodyAt(inDetails, logical) : nullptr;
        // An element without a slot or usable input still gets an object, marked invalid. A k of
        // -1 always comes with null data, so the cast is not reached with a negative index.
        if (!data || static_cast<unsigned>(k) >= engine->translations.length()) {
            r->valid = false;
        } else {
            ZqRigidBodyData& copy = *heldCopies[static_cast<unsigned>(k)];
            // Refreshes the parameters from the live input without running preparePiece again, so
            // the chord found at reset is not searched for anew.
            copy.copyParameters(*data);
            r->copyFrom(copy);
            MTransformationMatrix t;
            t.setTranslation(engine->translations[static_cast<unsigned>(k)], MSpace::kTransform);
            const MVector& rot = engine->rotations[static_cast<unsigned>(k)];
            const double angles[3] = {rot.x, rot.y, rot.z};
            t.setRotation(angles, MTransformationMatrix::kXYZ);
            r->glueFrame = targetMatrix;
            // Maya multiplies row vectors, so the leftmost matrix acts first: pivot, then the
            // engine's transform, then the target's. With an identity pivot, an engine translation
            // of (1, 0, 0) and a target translation of (0, 5, 0), the piece's origin lands at (1,
            // 5, 0).
            r->geometryMatrix = r->pivotMatrix * t.asMatrix() * targetMatrix;
            r->glueVelocity = engine->linearVelocities[static_cast<unsigned>(k)];
            r->glueAngularVelocity = engine->angularVelocities[static_cast<unsigned>(k)];
            // Must follow the assignment of geometryMatrix. It changes r, which is refilled from
            // the held copy at each step, so the matrix does not build up over frames.
            r->inheritedAngularVelocity = r->inheritedAngularVelocity * r->geometryMatrix;
            r->inheritedVelocity = r->inheritedVelocity * r->geometryMatrix;
        }
        detailBuilder.addElement(logical).set(object);
    }
    outDetails.set(detailBuilder);
}
