#include "explosives/ZqExplosiveLocator.h"

#include <maya/MColor.h>
#include <maya/MDistance.h>
#include <maya/MPoint.h>

#include <cmath>

const MTypeId ZqExplosiveLocator::id(0x1073BD);
const char* const ZqExplosiveLocator::typeName = "ExplosiveLocator";

ZqExplosiveLocator::ZqExplosiveLocator()
{
    segmentCount = 100;
    cosineTable = MFloatArray(100, 0.0f);
    sineTable = MFloatArray(static_cast<unsigned>(segmentCount), 0.0f);
    for (int i = 0; i < segmentCount; ++i) {
        const double angle = i * 6.283185307179586 / segmentCount;
        cosineTable[static_cast<unsigned>(i)] = static_cast<float>(std::cos(angle));
        sineTable[static_cast<unsigned>(i)] = static_cast<float>(std::sin(angle));
    }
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
    return MS::kUnknownParameter;
}

namespace {

void vertex(double x, double y, double z)
{
    glVertex3f(static_cast<float>(MDistance::uiToInternal(x)), static_cast<float>(MDistance::uiToInternal(y)),
               static_cast<float>(MDistance::uiToInternal(z)));
}

} // namespace

void ZqExplosiveLocator::draw(M3dView& view, const MDagPath&, M3dView::DisplayStyle, M3dView::DisplayStatus status)
{
    view.beginGL();
    glPushAttrib(GL_CURRENT_BIT);
    if (status == M3dView::kDormant)
        view.setDrawColor(MColor(0.5f, 0.0f, 0.0f, 1.0f));

    const unsigned n = static_cast<unsigned>(segmentCount);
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

bool ZqExplosiveLocator::isBounded() const
{
    return true;
}

MBoundingBox ZqExplosiveLocator::boundingBox() const
{
    const double b = MDistance::uiToInternal(1.5);
    return MBoundingBox(MPoint(-b, -b, -b), MPoint(b, b, b));
}
