#pragma once
// Stands in for an emitter: publishes the per-particle arrays held in `data` at every time.
// Shared by the FluidParticle tests and benchmark.
#include <maya/MDataBlock.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MPxNode.h>

class KxParticleSource : public MPxNode {
public:
    static inline MObject time, output, data;
    static void* creator() { return new KxParticleSource; }
    static MStatus initialize()
    {
        MFnUnitAttribute u;
        time = u.create("time", "tm", MFnUnitAttribute::kTime, 0.0);
        MFnTypedAttribute t;
        output = t.create("output", "out", MFnData::kDynArrayAttrs);
        t.setStorable(false);
        addAttribute(time);
        addAttribute(output);
        attributeAffects(time, output);
        return MS::kSuccess;
    }
    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        block.outputValue(output).set(data);
        block.setClean(plug);
        return MS::kSuccess;
    }
};
