/*
 * Gives locators neutral defaults: drawing, where compiled in, does nothing, and the node reports
 * itself unbounded with a default-constructed box.
 */
#include <maya/MPxLocatorNode.h>

MPxLocatorNode::MPxLocatorNode() = default;
MPxLocatorNode::~MPxLocatorNode() = default;

#ifdef KX_HAS_3DVIEW
void MPxLocatorNode::draw(M3dView&, const MDagPath&, M3dView::DisplayStyle, M3dView::DisplayStatus) {}
#endif

bool MPxLocatorNode::isBounded() const
{
    return false;
}

MBoundingBox MPxLocatorNode::boundingBox() const
{
    return MBoundingBox();
}
