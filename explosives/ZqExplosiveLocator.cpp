/*
 * Draws the explosive's unit marker from sine and cosine tables that the constructor fills once
 * and each draw reuses. Nothing is computed, and the bounds are those of the fixed marker.
 */
#include "explosives/ZqExplosiveLocator.h"

#include "foundation/UnitMarker.h"

const MTypeId ZqExplosiveLocator::id(0x1073BD);
const char* const ZqExplosiveLocator::typeName = "ExplosiveLocator";

ZqExplosiveLocator::ZqExplosiveLocator()
{
    segmentCount = kUnitMarkerSegments;
    fillUnitMarkerTables(sineTable, cosineTable);
}

void* ZqExplosiveLocator::creator()
{
    return new ZqExplosiveLocator;
}

MStatus ZqExplosiveLocator::initialize()
{
    return MS::kSuccess;
}

MStatus ZqExplosiveLocator::compute(const MPlug&, MDataBlock&)
{
    // Tells Maya that this node does not handle the plug.
    return MS::kUnknownParameter;
}

void ZqExplosiveLocator::draw(M3dView& view, const MDagPath&, M3dView::DisplayStyle, M3dView::DisplayStatus status)
{
    drawUnitMarker(view, status, sineTable, cosineTable);
}

bool ZqExplosiveLocator::isBounded() const
{
    return true;
}

MBoundingBox ZqExplosiveLocator::boundingBox() const
{
    return unitMarkerBox();
}
