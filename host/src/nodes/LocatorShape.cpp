// The "locator" shape: a marker with a local position; worldPosition[0] places it in the world.
// Plug-in locators derive from it.
#include "nodes/DagNode.h"

#include "dg/Registry.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPoint.h>

namespace kx {
namespace nodes {

namespace {

// localPosition and localScale are inputs in the shape's own space, and worldPosition is computed
// from the first of them. localScale does not affect it.
class LocatorShape : public DagNode {
public:
    static void* creator() { return new LocatorShape(); }
    static MStatus initialize()
    {
        localPosition = triple("localPosition", "lp", 0.0);
        localScale = triple("localScale", "los", 1.0);
        worldPosition = triple("worldPosition", "wp", 0.0);
        // The function set now holds the worldPosition compound, so these flags land on the parent
        // and not on its X, Y and Z children. Users can neither set nor save the value because
        // compute produces it.
        MFnNumericAttribute fn(worldPosition);
        fn.setArray(true);
        fn.setWritable(false);
        fn.setStorable(false);
        fn.setUsesArrayDataBuilder(true);
        for (const MObject& a : {localPosition, localScale, worldPosition}) {
            MStatus st = addAttribute(a);
            if (!st)
                return st;
        }
        // The matrix inputs stand beside localPosition so that a change in them also marks
        // worldPosition dirty. Attributes must be added before they can be related here.
        for (const MObject& in : {localPosition, worldMatrix, parentMatrix, inheritsTransform})
            attributeAffects(in, worldPosition);
        return MS::kSuccess;
    }

    MStatus compute(const MPlug& plug, MDataBlock& block) override
    {
        // The request may be for an element of worldPosition or for one of its X, Y, Z children,
        // whose parent is that element. Other plugs go to the base class.
        if (plug.attribute() != worldPosition && plug.parent().attribute() != worldPosition)
            return DagNode::compute(plug, block);
        const MVector lp = block.inputValue(localPosition).asVector();
        // An MPoint has w = 1, so the matrix's translation applies; an MVector would lose it.
        // Local (1, 0, 0) under a translation of (5, 0, 0) gives (6, 0, 0).
        const MPoint wp = MPoint(lp) * worldMatrixOf(thisMObject());
        // A request for one child still writes the whole triple, at its parent element.
        MPlug element = plug.attribute() == worldPosition ? plug : plug.parent();
        block.outputValue(element).set(wp.x, wp.y, wp.z);
        return MS::kSuccess;
    }

    static MObject localPosition, localScale, worldPosition;

private:
    static MObject triple(const char* longName, const char* shortName, double value)
    {
        const char* axes[3] = {"X", "Y", "Z"};
        const char* small[3] = {"x", "y", "z"};
        MObject child[3];
        for (int i = 0; i < 3; ++i) {
            MFnUnitAttribute fn;
            child[i] = fn.create(MString(longName) + axes[i], MString(shortName) + small[i],
                                 MFnUnitAttribute::kDistance, value);
        }
        MFnNumericAttribute fn;
        return fn.create(longName, shortName, child[0], child[1], child[2]);
    }
};

MObject LocatorShape::localPosition, LocatorShape::localScale, LocatorShape::worldPosition;

dg::NodeTypeRegistrar locatorType({"locator", 0x584c4f43, &LocatorShape::creator, &LocatorShape::initialize, "shape",
                                   MFn::kLocator, MPxNode::kLocatorNode});

} // namespace

} // namespace nodes
} // namespace kx
