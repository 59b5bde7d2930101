// The steps that make a DebrisEmit layer mesh ready for shading: object groups by face kind,
// hard edges at sharp angles and borders, controlled cap normals, and (layer 0) components
// that select faces and edges by kind. Face kinds: 0 upper cap, 1 lower cap, 2 inner side,
// 3 outer side.
#include "record/DebrisEmit.h"

#include "foundation/FaceTypePasses.h"
#include "foundation/FloatMeshBuilder.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MFnIntArrayData.h>

MStatus DebrisEmit::buildObjectGroups(MObject mesh, FloatMeshBuilder& builder, MDataBlock& block)
{
    FaceTypePasses::addObjectGroups(mesh, builder.faceValues, builder.polygonCount,
                                    FaceTypePasses::connectedGroups(block, PolyGrpId, fn.findPlug("PolyGrpId")));
    builder.dataHandle.set(mesh);
    return MS::kSuccess;
}

MStatus DebrisEmit::smoothEdges(MObject mesh, FloatMeshBuilder& builder, MDataBlock& block)
{
    if (!block.inputValue(SmoothEdgeFlag).asBool())
        return MS::kSuccess;
    FaceTypePasses::hardenEdges(mesh, block.inputValue(SmoothAngle).asDouble() * 0.017453292519943295);
    builder.dataHandle.set(mesh);
    return MS::kSuccess;
}

MStatus DebrisEmit::controlNormals(MObject mesh, FloatMeshBuilder& builder, MDataBlock& block)
{
    if (!block.inputValue(ControlNormalsFlag).asBool())
        return MS::kSuccess;
    if (FaceTypePasses::controlNormals(mesh, builder.faceValues, builder.polygonCount, builder.vectors))
        builder.dataHandle.set(mesh);
    return MS::kSuccess;
}

MStatus DebrisEmit::buildComponents(MObject mesh, FloatMeshBuilder& builder, MDataBlock& block)
{
    components.clear();
    if (block.inputValue(OutputComponentsFlag).asBool()) {
        const FaceTypePasses::ComponentFlagAttributes flags = {
            &CompUpperFaceFlag,       &CompLowerFaceFlag,       &CompInnerSideFaceFlag,   &CompOuterSideFaceFlag,
            &CompUpperBorderFaceFlag, &CompLowerBorderFaceFlag, &CompUpperBorderEdgeFlag, &CompLowerBorderEdgeFlag};
        FaceTypePasses::selectComponents(mesh, builder.faceValues, builder.polygonCount,
                                         FaceTypePasses::readChoice(block, flags), components.faces, components.edges);
        MFnIntArrayData arrayFn;
        MIntArray faceGroups = builder.faceValues;
        block.outputValue(OutFaceArray).set(arrayFn.create(faceGroups));
    }
    components.publish(block, OutFaceComponent, OutEdgeComponent);
    return MS::kSuccess;
}
