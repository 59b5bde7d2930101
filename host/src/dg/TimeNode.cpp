// The scene time node ("time1"): its outTime drives everything animated.
#include "dg/Registry.h"

#include <maya/MFnUnitAttribute.h>
#include <maya/MPxNode.h>

namespace {

// There is no compute here: outTime is a plain storable value, starting at 0.0.
class TimeNode : public MPxNode {
public:
    static void* creator() { return new TimeNode(); }
    static MStatus initialize()
    {
        MFnUnitAttribute fn;
        outTime = fn.create("outTime", "o", MFnUnitAttribute::kTime, 0.0);
        fn.setStorable(true);
        return addAttribute(outTime);
    }
    static MObject outTime;
};

MObject TimeNode::outTime;

// Constructing this object at namespace scope is what makes the type known; the registry runs
// initialize later, which fills the static outTime.
kx::dg::NodeTypeRegistrar registrar({"time", 0x54494d45, &TimeNode::creator, &TimeNode::initialize,
                                     "dependNode", MFn::kTime, MPxNode::kDependNode});

} // namespace
