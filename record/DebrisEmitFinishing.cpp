// The steps that make a DebrisEmit layer mesh ready for shading: object groups by face kind,
// hard edges at sharp angles and borders, controlled cap normals, and (layer 0) components
// that select faces and edges by kind. Face kinds: 0 upper cap, 1 lower cap, 2 inner side,
// 3 outer side.
#include "record/DebrisEmit.h"

#include "foundation/FaceTypePasses.h"
#include "foundation/FloatMeshBuilder.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MFnIntArrayData.h>

DebrisEmit::Finishing DebrisEmit::readFinishing(MDataBlock& block)
{
    Finishing f;
    f.groups = FaceTypePasses::connectedGroups(block, PolyGrpId, fn.findPlug("PolyGrpId"));
    f.smoothEdges = block.inputValue(SmoothEdgeFlag).asBool();
    f.smoothRadians = inputs.real(block, SmoothAngle) * 0.017453292519943295;
    f.controlNormals = block.inputValue(ControlNormalsFlag).asBool();
    return f;
}

FaceTypePasses::Look DebrisEmit::readLook(MDataBlock& block)
{
    return FaceTypePasses::readLook(
        block, thisMObject(),
        {&PolyGrpId, nullptr, &SmoothEdgeFlag, &SmoothAngle, &ControlNormalsFlag, &OutputComponentsFlag,
         {&CompUpperFaceFlag, &CompLowerFaceFlag, &CompInnerSideFaceFlag, &CompOuterSideFaceFlag,
          &CompUpperBorderFaceFlag, &CompLowerBorderFaceFlag, &CompUpperBorderEdgeFlag, &CompLowerBorderEdgeFlag}});
}

void DebrisEmit::finishMesh(MObject mesh, FloatMeshBuilder& builder, const Finishing& finishing)
{
    builder.assignUVs(mesh);
    buildObjectGroups(mesh, builder, finishing);
    smoothEdges(mesh, builder, finishing);
    controlNormals(mesh, builder, finishing);
}

MStatus DebrisEmit::buildObjectGroups(MObject mesh, FloatMeshBuilder& builder, const Finishing& finishing)
{
    FaceTypePasses::addObjectGroups(mesh, builder.faceValues, builder.polygonCount, finishing.groups);
    builder.dataHandle.set(mesh);
    return MS::kSuccess;
}

MStatus DebrisEmit::smoothEdges(MObject mesh, FloatMeshBuilder& builder, const Finishing& finishing)
{
    if (!finishing.smoothEdges)
        return MS::kSuccess;
    FaceTypePasses::hardenEdges(mesh, finishing.smoothRadians);
    builder.dataHandle.set(mesh);
    return MS::kSuccess;
}

MStatus DebrisEmit::controlNormals(MObject mesh, FloatMeshBuilder& builder, const Finishing& finishing)
{
    if (!finishing.controlNormals)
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
