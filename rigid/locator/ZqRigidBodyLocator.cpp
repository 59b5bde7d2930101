#include "rigid/locator/ZqRigidBodyLocator.h"

#include "foundation/UnitMarker.h"

#include <new>

const MTypeId ZqRigidBodyLocator::id(0x1073C6);
const char* const ZqRigidBodyLocator::typeName = "ZqRigidBodyLocator";

ZqRigidBodyLocator::ZqRigidBodyLocator() : segmentCount(kUnitMarkerSegments)
{
    fillUnitMarkerTables(sineTable, cosineTable);
}

void* ZqRigidBodyLocator::creator() { return new (std::nothrow) ZqRigidBodyLocator; }

MStatus ZqRigidBodyLocator::initialize() { return MS::kSuccess; }

MStatus ZqRigidBodyLocator::compute(const MPlug&, MDataBlock&) { return MS::kUnknownParameter; }

void ZqRigidBodyLocator::draw(M3dView& view, const MDagPath&, M3dView::DisplayStyle, M3dView::DisplayStatus status)
{
    drawUnitMarker(view, status, sineTable, cosineTable);
}

MBoundingBox ZqRigidBodyLocator::boundingBox() const { return unitMarkerBox(); }
