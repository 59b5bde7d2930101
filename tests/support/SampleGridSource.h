// A stand-in source of a sample grid, in a compound shaped like the DeformDataRamp node's Input,
// as an Explosive hands it on: the ramp's tests feed it what they want remapped.
#pragma once

#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MObject.h>
#include <maya/MPxNode.h>

class KxSampleGrid : public MPxNode {
public:
    static inline MObject grid;
    static void* creator() { return new KxSampleGrid; }
    static MStatus initialize()
    {
        MFnNumericAttribute n;
        MObject sizeU = n.create("sizeU", "su", MFnNumericData::kInt, 0);
        MObject sizeV = n.create("sizeV", "sv", MFnNumericData::kInt, 0);
        MObject stepU = n.create("stepU", "tu", MFnNumericData::kFloat, 0.0);
        MObject stepV = n.create("stepV", "tv", MFnNumericData::kFloat, 0.0);
        MObject max = n.create("max", "mx", MFnNumericData::kDouble, 0.0);
        MFnTypedAttribute t;
        MObject samples = t.create("samples", "sa", MFnData::kDoubleArray);
        MFnCompoundAttribute c;
        grid = c.create("grid", "g");
        for (const MObject& child : {sizeU, sizeV, stepU, stepV, max, samples})
            c.addChild(child);
        return addAttribute(grid);
    }
};
