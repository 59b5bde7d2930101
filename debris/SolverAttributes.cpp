#include "debris/SolverAttributes.h"

#include "foundation/AttributeError.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>

namespace {

MObject typedArrayData(const char* nodeClass, const char* longName, const char* shortName, const char* messageName,
                       MFnData::Type type, MStatus& status)
{
    MFnTypedAttribute fn;
    MObject attribute = fn.create(longName, shortName, type, MObject::kNullObj, &status);
    if (failed(status, attributeError(nodeClass, messageName)))
        return attribute;
    fn.setStorable(false);
    return attribute;
}

MObject perPieceChild(const char* nodeClass, const char* longName, const char* shortName, bool angle,
                      MStatus& status)
{
    MObject attribute;
    if (angle) {
        MFnUnitAttribute fn;
        attribute = fn.create(longName, shortName, MFnUnitAttribute::kAngle, 0.0, &status);
        if (!failed(status, attributeError(nodeClass, longName)))
            fn.setStorable(false);
    } else {
        MFnNumericAttribute fn;
        attribute = fn.create(longName, shortName, MFnNumericData::kDouble, 0.0, &status);
        if (!failed(status, attributeError(nodeClass, longName)))
            fn.setStorable(false);
    }
    return attribute;
}

MObject perPieceCompound(const char* nodeClass, const char* longName, const char* shortName, const MObject& x,
                         const MObject& y, const MObject& z, bool usesBuilder, MStatus& status)
{
    MFnNumericAttribute fn;
    MObject attribute = fn.create(longName, shortName, x, y, z, &status);
    // Both compounds report under the translate name.
    if (failed(status, attributeError(nodeClass, "OutTranslate")))
        return attribute;
    fn.setArray(true);
    fn.setStorable(false);
    fn.setDisconnectBehavior(MFnAttribute::kDelete);
    if (usesBuilder)
        fn.setUsesArrayDataBuilder(true);
    return attribute;
}

} // namespace

MStatus addTaggedAttributes(MStatus (*add)(const MObject&), std::initializer_list<TaggedAttribute> attributes)
{
    for (const TaggedAttribute& a : attributes) {
        const MStatus st = add(a.attribute);
        if (failed(st, a.tag))
            return st;
    }
    return MS::kSuccess;
}

MStatus createParticleAttributes(const char* nodeClass, const char* eventName, const ParticleAttributes& out)
{
    MStatus st;
    out.event = typedArrayData(nodeClass, "ParticleEvent", "pevt", eventName, MFnData::kDoubleArray, st);
    if (!st)
        return st;
    out.position = typedArrayData(nodeClass, "ParticlePos", "ppos", "ParticlePos", MFnData::kVectorArray, st);
    if (!st)
        return st;
    out.velocity = typedArrayData(nodeClass, "ParticleVel", "pvel", "ParticleVel", MFnData::kVectorArray, st);
    if (!st)
        return st;
    out.mass = typedArrayData(nodeClass, "ParticleMass", "pmas", "ParticleMass", MFnData::kDoubleArray, st);
    if (!st)
        return st;
    MFnUnitAttribute unit;
    out.deltaTime = unit.create("ParticleDeltaTime", "ptim", MFnUnitAttribute::kTime, 0.0, &st);
    if (failed(st, attributeError(nodeClass, "ParticleDeltaTime")))
        return st;
    MFnCompoundAttribute compound;
    out.data = compound.create("ParticleData", "pdat", &st);
    if (failed(st, "ERROR creating ZqQuarbSurface data attribute (ParticleData)"))
        return st;
    compound.addChild(out.position);
    compound.addChild(out.velocity);
    compound.addChild(out.mass);
    compound.addChild(out.deltaTime);
    compound.setReadable(false);
    MFnTypedAttribute typed;
    out.force = typed.create("OutParticleForce", "opf", MFnData::kVectorArray, MObject::kNullObj, &st);
    if (failed(st, attributeError(nodeClass, "OutParticleForce")))
        return st;
    typed.setStorable(false);
    typed.setWritable(false);
    return MS::kSuccess;
}

MStatus createPieceTransformAttributes(const char* nodeClass, bool usesBuilder, const PieceTransformAttributes& out)
{
    MStatus st;
    out.translateX = perPieceChild(nodeClass, "OutTranslateX", "otx", false, st);
    if (!st)
        return st;
    out.translateY = perPieceChild(nodeClass, "OutTranslateY", "oty", false, st);
    if (!st)
        return st;
    out.translateZ = perPieceChild(nodeClass, "OutTranslateZ", "otz", false, st);
    if (!st)
        return st;
    out.translate = perPieceCompound(nodeClass, "OutTranslate", "ot", out.translateX, out.translateY, out.translateZ,
                                     usesBuilder, st);
    if (!st)
        return st;
    out.rotateX = perPieceChild(nodeClass, "OutRotateX", "orx", true, st);
    if (!st)
        return st;
    out.rotateY = perPieceChild(nodeClass, "OutRotateY", "ory", true, st);
    if (!st)
        return st;
    out.rotateZ = perPieceChild(nodeClass, "OutRotateZ", "orz", true, st);
    if (!st)
        return st;
    out.rotate =
        perPieceCompound(nodeClass, "OutRotate", "or", out.rotateX, out.rotateY, out.rotateZ, usesBuilder, st);
    return st;
}
