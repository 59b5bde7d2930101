#include "debris/SolverSupport.h"

#include <maya/MDataHandle.h>
#include <maya/MFnDagNode.h>
#include <maya/MGlobal.h>
#include <maya/MPlugArray.h>
#include <maya/MVector.h>

double animationStart()
{
    double start = 0.0;
    MGlobal::executeCommand("playbackOptions -q -ast", start, false, false);
    return start;
}

bool isAnimationStart(const MTime& time, double start)
{
    return time == MTime(start, MTime::uiUnit());
}

MString upstreamPath(const MPlug& plug)
{
    MPlugArray sources;
    plug.connectedTo(sources, true, false);
    if (sources.length() == 0)
        return MString();
    MFnDagNode dagFn;
    if (!dagFn.setObject(sources[0].node()))
        return MString();
    return dagFn.fullPathName();
}

MObject publishForces(MDataBlock& block, const MObject& attribute, const MVectorArray& forces, int particleCount,
                      MFnVectorArrayData& forceData)
{
    MObject data;
    if (particleCount <= 0 || forces.length() >= static_cast<unsigned>(particleCount)) {
        data = forceData.create(forces);
    } else {
        MVectorArray out(forces);
        out.setLength(static_cast<unsigned>(particleCount));
        for (unsigned i = forces.length(); i < out.length(); ++i)
            out[i] = MVector(0.0, 0.0, 0.0);
        data = forceData.create(out);
    }
    block.outputValue(attribute).set(data);
    block.setClean(attribute);
    return data;
}
