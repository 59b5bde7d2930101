// A plug-in whose locator fails half way through its draw: it opens a GL draw and a line strip,
// reports an error and returns without closing either, as a draw that hits bad data does.
#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MPxLocatorNode.h>
#include <maya/MTypeId.h>

class FailingDrawLocator : public MPxLocatorNode {
public:
    static void* creator() { return new FailingDrawLocator; }
    static MStatus initialize() { return MS::kSuccess; }

    void draw(M3dView& view, const MDagPath&, M3dView::DisplayStyle, M3dView::DisplayStatus) override
    {
        view.beginGL();
        glBegin(GL_LINE_STRIP);
        glVertex3f(0.0f, 0.0f, 0.0f);
        MGlobal::displayError("failingDrawLocator: bad data in the middle of a draw");
    }
};

MStatus initializePlugin(MObject obj)
{
    MFnPlugin plugin(obj, "kolvex tests", "1.0", "Any");
    return plugin.registerNode("failingDrawLocator", MTypeId(0x7f3b2), FailingDrawLocator::creator,
                               FailingDrawLocator::initialize, MPxNode::kLocatorNode);
}

MStatus uninitializePlugin(MObject obj)
{
    MFnPlugin plugin(obj);
    return plugin.deregisterNode(MTypeId(0x7f3b2));
}
