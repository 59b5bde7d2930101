#pragma once
// "ZqRigidBodyLocator": a viewport marker for rigid-body set-ups, three unit circles in the
// coordinate planes and three axis lines, in UI distance units. No attributes, no compute.
#include <maya/MBoundingBox.h>
#include <maya/MDagPath.h>
#include <maya/MDataBlock.h>
#include <maya/MFloatArray.h>
#include <maya/MPlug.h>
#include <maya/MPxLocatorNode.h>
#include <maya/MStatus.h>
#include <maya/MTypeId.h>

class ZqRigidBodyLocator : public MPxLocatorNode
{
public:
    static const MTypeId id;
    static const char* const typeName;

    ZqRigidBodyLocator();
    ~ZqRigidBodyLocator() override = default;

    static void* creator();
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;
    void draw(M3dView& view, const MDagPath& path, M3dView::DisplayStyle style,
              M3dView::DisplayStatus status) override;
    bool isBounded() const override { return true; }
    MBoundingBox boundingBox() const override;

    int segmentCount;
    MFloatArray sineTable;
    MFloatArray cosineTable;
};
