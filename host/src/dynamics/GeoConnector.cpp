// The "geoConnector" node the "collision" command puts between a mesh or NURBS surface and the
// particle shapes that collide with it: it carries the world-space geometry and the bounce
// settings (resilience, friction) every connected shape uses.
#include "dg/Registry.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnGenericAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

namespace kx {
namespace dynamics {

namespace {

// Passes geometry from localGeometry to sweptGeometry unchanged and holds two bounce values beside
// it. A pull on sweptGeometry makes compute read the input and hand its data on; no transform is
// applied, so the geometry stays in the space in which the source delivers it. Resilience and
// friction take no part in compute.
class GeoConnector : public MPxNode {
public:
    static void* creator() { return new GeoConnector(); }
    static MStatus initialize()
    {
        MFnGenericAttribute generic;
        localGeometry = generic.create("localGeometry", "lge");
        generic.addAccept(MFnData::kMesh);
        generic.addAccept(MFnData::kNurbsSurface);
        generic.setStorable(false);
        // From here on generic refers to sweptGeometry, so the accepted types are listed again.
        // They must match those of localGeometry, because compute forwards whatever arrives there.
        sweptGeometry = generic.create("sweptGeometry", "swg");
        generic.addAccept(MFnData::kMesh);
        generic.addAccept(MFnData::kNurbsSurface);
        generic.setWritable(false);
        generic.setStorable(false);
        MFnNumericAttribute fn;
        resilience = fn.create("resilience", "res", MFnNumericData::kDouble, 1.0);
        fn.setKeyable(true);
        friction = fn.create("friction", "fri", MFnNumericData::kDouble, 0.0);
        fn.setKeyable(true);
        for (const MObject& a : {localGeometry, sweptGeometry, resilience, friction}) {
            MStatus st = addAttribute(a);
            if (!st)
                return st;
        }
        // Only the geometry dirties the output; a change of resilience or friction does not cause
        // sweptGeometry to be computed again.
        return attributeAffects(localGeometry, sweptGeometry);
    }

    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        // The status tells the caller that this plug is not computed here.
        if (plug != sweptGeometry)
            return MS::kUnknownParameter;
        block.outputValue(sweptGeometry).set(block.inputValue(localGeometry).data());
        block.setClean(sweptGeometry);
        return MS::kSuccess;
    }

    static MObject localGeometry, sweptGeometry, resilience, friction;
};

MObject GeoConnector::localGeometry, GeoConnector::sweptGeometry, GeoConnector::resilience, GeoConnector::friction;

dg::NodeTypeRegistrar geoConnectorType({"geoConnector", 0x5847434e, &GeoConnector::creator, &GeoConnector::initialize,
                                        "dependNode", MFn::kDependencyNode, MPxNode::kDependNode});

} // namespace

} // namespace dynamics
} // namespace kx
