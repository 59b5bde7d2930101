// A plug-in written as older devkit examples are: its entry points have C++ linkage. It adds one
// command, so a test can see that initializePlugin ran.
#include <maya/MArgList.h>
#include <maya/MFnPlugin.h>
#include <maya/MObject.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

class CxxLinkageHello : public MPxCommand {
public:
    static void* creator() { return new CxxLinkageHello; }
    MStatus doIt(const MArgList&) override
    {
        setResult(MString("hello"));
        return MS::kSuccess;
    }
};

MStatus initializePlugin(MObject obj)
{
    MFnPlugin plugin(obj, "kolvex tests", "1.0", "Any");
    return plugin.registerCommand("cxxLinkageHello", CxxLinkageHello::creator);
}

MStatus uninitializePlugin(MObject obj)
{
    MFnPlugin plugin(obj);
    return plugin.deregisterCommand("cxxLinkageHello");
}
