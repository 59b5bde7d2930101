#pragma once
// "ExplosiveLocator": the viewport marker of a stand-alone explosive, three unit circles in the
// coordinate planes and three axis lines through the centre, in UI distance units. It has no
// attributes of its own; its transform carries the explosive's position.
#include <maya/MBoundingBox.h>
#include <maya/MDagPath.h>
#include <maya/MDataBlock.h>
#include <maya/MFloatArray.h>
#include <maya/MPlug.h>
#include <maya/MPxLocatorNode.h>
#include <maya/MStatus.h>
#include <maya/MTypeId.h>

class ZqExplosiveLocator : public MPxLocatorNode {
public:
    static const MTypeId id;
    static const char* const typeName;

    ZqExplosiveLocator();
    ~ZqExplosiveLocator() override = default;

    static void* creator();
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& block) override;
    void draw(M3dView& view, const MDagPath& path, M3dView::DisplayStyle style,
              M3dView::DisplayStatus status) override;
    bool isBounded() const override;
    MBoundingBox boundingBox() const override;

    int segmentCount = 100;
    MFloatArray sineTable;
    MFloatArray cosineTable;
};
