// Field exchange: for each field link the solver publishes the positions, velocities and masses
// of the bodies the link's ids select, and applies the forces the field gives back before the
// engine steps.
#include "rigid/solver/ZqRigidSolver.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnDoubleArrayData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnVectorArrayData.h>
#include <maya/MPlug.h>

namespace {

// Fields publish a fixed step: what a field does with it is its own business.
constexpr double kFieldDeltaTime = 0.12;

MVector toMaya(const Zq::ZqVector<float>& v, float scale)
{
    return MVector(v.x() / scale, v.y() / scale, v.z() / scale);
}

} // namespace

void ZqRigidSolver::selectFieldBodies(const MIntArray& ids, MVectorArray& positions, MVectorArray& velocities,
                                      MDoubleArray& masses)
{
    const float scale = static_cast<float>(units.scale);
    auto take = [&](ZqActor* actor) {
        fieldBodies.push_back(actor);
        positions.append(toMaya(actor->getGlobalPosition(), scale));
        velocities.append(toMaya(actor->getLinearVelocity(), scale));
        masses.append(static_cast<double>(actor->getMass()));
    };
    // Glued bodies first, then the debris pieces, each in the order of the ids.
    for (unsigned k = 0; k < ids.length(); ++k) {
        const int at = bodies_.find(ids[k]);
        if (at >= 0 && bodies_[static_cast<std::size_t>(at)].valid && bodies_[static_cast<std::size_t>(at)].actor)
            take(bodies_[static_cast<std::size_t>(at)].actor.get());
    }
    for (unsigned k = 0; k < ids.length(); ++k)
        for (const HandedOver& entry : handedOver)
            if (entry.body && entry.piece && entry.pool.lock() && entry.piece->sourceId == ids[k])
                take(entry.body.get());
}

void ZqRigidSolver::writeFieldOutputs(MDataBlock& block)
{
    servedFieldLinks.clear();
    fieldBodies.clear();
    const MObject self = thisMObject();
    const MPlug idsPlug(self, FieldRigidBodyIDs);
    const MPlug inputPlug(self, FieldInputData);
    const MPlug outputPlug(self, FieldOutputData);

    MArrayDataHandle outputs = block.outputArrayValue(FieldOutputData);
    for (unsigned e = 0; e < outputs.elementCount(); ++e) {
        outputs.jumpToArrayElement(e);
        const unsigned i = outputs.elementIndex();
        if (!idsPlug.elementByLogicalIndex(i).isConnected() || !inputPlug.elementByLogicalIndex(i).isConnected() ||
            !outputPlug.elementByLogicalIndex(i).isConnected())
            continue;
        servedFieldLinks.append(static_cast<int>(i));

        MObject idData = idsPlug.elementByLogicalIndex(i).asMObject();
        const MIntArray ids = idData.isNull() ? MIntArray() : MFnIntArrayData(idData).array();
        MVectorArray positions, velocities;
        MDoubleArray masses;
        selectFieldBodies(ids, positions, velocities, masses);

        MDataHandle element = outputs.outputValue();
        MFnVectorArrayData vectors;
        element.child(FieldOutputPositions).set(vectors.create(positions));
        element.child(FieldOutputVelocities).set(vectors.create(velocities));
        MFnDoubleArrayData doubles;
        element.child(FieldOutputMass).set(doubles.create(masses));
        element.child(FieldDeltaTime).set(kFieldDeltaTime);
        element.setClean();
    }
    outputs.setAllClean();
}

void ZqRigidSolver::applyFieldForces(MDataBlock& block)
{
    const float scale = static_cast<float>(units.scale);
    const Zq::ZqVector<float> unused(0.0f, 0.0f, 0.0f, 1.0f);
    std::size_t b = 0;
    MArrayDataHandle inputs = block.inputArrayValue(FieldInputData);
    for (unsigned l = 0; l < servedFieldLinks.length(); ++l) {
        if (!inputs.jumpToElement(static_cast<unsigned>(servedFieldLinks[l])))
            continue;
        MObject data = inputs.inputValue().data();
        if (data.isNull())
            continue;
        const MVectorArray forces = MFnVectorArrayData(data).array();
        for (unsigned k = 0; k < forces.length() && b < fieldBodies.size(); ++k, ++b) {
            const Zq::ZqVector<float> force(static_cast<float>(forces[k].x) * scale,
                                            static_cast<float>(forces[k].y) * scale,
                                            static_cast<float>(forces[k].z) * scale, 0.0f);
            fieldBodies[b]->addForce(ZqActor::kWorldForceAtCentre, ZqActor::kForce, force, unused);
        }
    }
}
