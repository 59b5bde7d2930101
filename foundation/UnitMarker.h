#pragma once
// The viewport marker that locator nodes draw: three unit circles in the coordinate planes and
// three axis lines of half-length 1.5 through the centre, in UI distance units, dark red while
// dormant.
#include <maya/M3dView.h>
#include <maya/MBoundingBox.h>
#include <maya/MFloatArray.h>

constexpr int kUnitMarkerSegments = 100;

// Fills the sine and cosine of each of the circle's segment angles.
void fillUnitMarkerTables(MFloatArray& sineTable, MFloatArray& cosineTable);

// Draws the marker with the given tables between beginGL and endGL of the view.
void drawUnitMarker(M3dView& view, M3dView::DisplayStatus status, const MFloatArray& sineTable,
                    const MFloatArray& cosineTable);

// The box the axis lines span.
MBoundingBox unitMarkerBox();
