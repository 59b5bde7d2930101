/*
 * Draws a wireframe marker in a Maya viewport with immediate-mode OpenGL and reports its bounds.
 * The sine and cosine tables are filled first and then passed to each draw, so drawing does no
 * trigonometry.
 */
#include "foundation/UnitMarker.h"

#include <maya/MColor.h>
#include <maya/MDistance.h>
#include <maya/MPoint.h>

#include <GL/gl.h>

#include <cmath>

namespace {

void vertex(double x, double y, double z)
{
    // Sizes are given in UI units but the viewport draws in Maya's internal unit, so each
    // coordinate is converted here, just before it reaches OpenGL.
    glVertex3f(static_cast<float>(MDistance::uiToInternal(x)), static_cast<float>(MDistance::uiToInternal(y)),
               static_cast<float>(MDistance::uiToInternal(z)));
}

} // namespace

void fillUnitMarkerTables(MFloatArray& sineTable, MFloatArray& cosineTable)
{
    cosineTable = MFloatArray(kUnitMarkerSegments, 0.0f);
    sineTable = MFloatArray(kUnitMarkerSegments, 0.0f);
    for (int i = 0; i < kUnitMarkerSegments; ++i) {
        // With 100 segments, i = 25 gives a quarter turn: cosine about 0, sine 1. The full turn is
        // not stored, because GL_LINE_LOOP joins the last point to the first.
        const double angle = i * 6.283185307179586 / kUnitMarkerSegments;
        cosineTable[static_cast<unsigned>(i)] = static_cast<float>(std::cos(angle));
        sineTable[static_cast<unsigned>(i)] = static_cast<float>(std::sin(angle));
    }
}

void drawUnitMarker(M3dView& view, M3dView::DisplayStatus status, const MFloatArray& sineTable,
                    const MFloatArray& cosineTable)
{
    view.beginGL();
    // Saves the current colour so that the one set below does not leak into later drawing. In any
    // state but dormant, the colour already current is used.
    glPushAttrib(GL_CURRENT_BIT);
    if (status == M3dView::kDormant)
        view.setDrawColor(MColor(0.5f, 0.0f, 0.0f, 1.0f));

    // The shorter table sets the count, so unfilled tables draw no circles, only the axis lines.
    const unsigned n = std::min(sineTable.length(), cosineTable.length());
    glBegin(GL_LINE_LOOP);
    for (unsigned i = 0; i < n; ++i)
        vertex(cosineTable[i], sineTable[i], 0.0);
    glEnd();
    glBegin(GL_LINE_LOOP);
    for (unsigned i = 0; i < n; ++i)
        vertex(cosineTable[i], 0.0, sineTable[i]);
    glEnd();
    glBegin(GL_LINE_LOOP);
    for (unsigned i = 0; i < n; ++i)
        vertex(0.0, cosineTable[i], sineTable[i]);
    glEnd();

    glBegin(GL_LINES);
    vertex(0.0, 0.0, 1.5);
    vertex(0.0, 0.0, -1.5);
    vertex(0.0, 1.5, 0.0);
    vertex(0.0, -1.5, 0.0);
    vertex(1.5, 0.0, 0.0);
    vertex(-1.5, 0.0, 0.0);
    glEnd();

    glPopAttrib();
    view.endGL();
}

MBoundingBox unitMarkerBox()
{
    const double b = MDistance::uiToInternal(1.5);
    return MBoundingBox(MPoint(-b, -b, -b), MPoint(b, b, b));
}
