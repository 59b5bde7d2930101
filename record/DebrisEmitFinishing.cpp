// The steps that make a DebrisEmit layer mesh ready for shading: object groups by face kind,
// hard edges at sharp angles and borders, controlled cap normals, and (layer 0) components
// that select faces and edges by kind. Face kinds: 0 upper cap, 1 lower cap, 2 inner side,
// 3 outer side.
#include "record/DebrisEmit.h"

#include "foundation/FaceTypePasses.h"
#include "foundation/FloatMeshBuilder.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MFnComponentListData.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnSingleIndexedComponent.h>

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
    if (!block.inputValue(OutputComponentsFlag).asBool()) {
        MFnSingleIndexedComponent faceFn, edgeFn;
        faceComponent = faceFn.create(MFn::kMeshPolygonComponent);
        edgeComponent = edgeFn.create(MFn::kMeshEdgeComponent);
        publishComponents(block);
        return MS::kSuccess;
    }
    FaceTypePasses::ComponentChoice choice;
    choice.upperFace = block.inputValue(CompUpperFaceFlag).asBool();
    choice.lowerFace = block.inputValue(CompLowerFaceFlag).asBool();
    choice.innerSideFace = block.inputValue(CompInnerSideFaceFlag).asBool();
    choice.outerSideFace = block.inputValue(CompOuterSideFaceFlag).asBool();
    choice.upperBorderFace = block.inputValue(CompUpperBorderFaceFlag).asBool();
    choice.lowerBorderFace = block.inputValue(CompLowerBorderFaceFlag).asBool();
    choice.upperBorderEdge = block.inputValue(CompUpperBorderEdgeFlag).asBool();
    choice.lowerBorderEdge = block.inputValue(CompLowerBorderEdgeFlag).asBool();
    FaceTypePasses::selectComponents(mesh, builder.faceValues, builder.polygonCount, choice, faceComponent,
                                     edgeComponent);
    publishComponents(block);
    MFnIntArrayData arrayFn;
    MIntArray faceGroups = builder.faceValues;
    block.outputValue(OutFaceArray).set(arrayFn.create(faceGroups));
    return MS::kSuccess;
}

void DebrisEmit::publishComponents(MDataBlock& block)
{
    MFnComponentListData listFn;
    faceComponentList = listFn.create();
    listFn.add(faceComponent);
    block.outputValue(OutFaceComponent).set(faceComponentList);
    edgeComponentList = listFn.create();
    listFn.add(edgeComponent);
    block.outputValue(OutEdgeComponent).set(edgeComponentList);
}
