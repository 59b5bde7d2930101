#include "nodes/TransformNode.h"

#include "dg/Registry.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MEulerRotation.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MTransformationMatrix.h>

namespace kx {
namespace nodes {

MObject TransformNode::translate, TransformNode::rotate, TransformNode::rotateOrder, TransformNode::scale,
    TransformNode::shear;
MObject TransformNode::rotatePivot, TransformNode::rotatePivotTranslate, TransformNode::scalePivot,
    TransformNode::scalePivotTranslate, TransformNode::rotateAxis;

namespace {

// A compound of three unit (or plain) children named <long>X/Y/Z, <short>x/y/z.
MObject triple(const char* longName, const char* shortName, MFnUnitAttribute::Type unit, double value,
               bool keyable)
{
    const char* axes[3] = {"X", "Y", "Z"};
    const char* small[3] = {"x", "y", "z"};
    MObject child[3];
    for (int i = 0; i < 3; ++i) {
        const MString ln = MString(longName) + axes[i];
        const MString sn = MString(shortName) + small[i];
        if (unit == MFnUnitAttribute::kInvalid) {
            MFnNumericAttribute fn;
            child[i] = fn.create(ln, sn, MFnNumericData::kDouble, value);
            fn.setKeyable(keyable);
        } else {
            MFnUnitAttribute fn;
            child[i] = fn.create(ln, sn, unit, value);
            fn.setKeyable(keyable);
        }
    }
    MFnNumericAttribute fn;
    MObject a = fn.create(longName, shortName, child[0], child[1], child[2]);
    fn.setKeyable(keyable);
    return a;
}

} // namespace

MStatus TransformNode::initialize()
{
    translate = triple("translate", "t", MFnUnitAttribute::kDistance, 0.0, true);
    rotate = triple("rotate", "r", MFnUnitAttribute::kAngle, 0.0, true);
    scale = triple("scale", "s", MFnUnitAttribute::kInvalid, 1.0, true);
    {
        MFnNumericAttribute fn;
        MObject xy = fn.create("shearXY", "shxy", MFnNumericData::kDouble, 0.0);
        MObject xz = fn.create("shearXZ", "shxz", MFnNumericData::kDouble, 0.0);
        MObject yz = fn.create("shearYZ", "shyz", MFnNumericData::kDouble, 0.0);
        shear = fn.create("shear", "sh", xy, xz, yz);
    }
    {
        MFnEnumAttribute fn;
        rotateOrder = fn.create("rotateOrder", "ro", 0);
        const char* names[6] = {"xyz", "yzx", "zxy", "xzy", "yxz", "zyx"};
        for (short i = 0; i < 6; ++i)
            fn.addField(names[i], i);
    }
    rotatePivot = triple("rotatePivot", "rp", MFnUnitAttribute::kDistance, 0.0, false);
    rotatePivotTranslate = triple("rotatePivotTranslate", "rpt", MFnUnitAttribute::kDistance, 0.0, false);
    scalePivot = triple("scalePivot", "sp", MFnUnitAttribute::kDistance, 0.0, false);
    scalePivotTranslate = triple("scalePivotTranslate", "spt", MFnUnitAttribute::kDistance, 0.0, false);
    rotateAxis = triple("rotateAxis", "ra", MFnUnitAttribute::kAngle, 0.0, false);

    for (const MObject& a : {translate, rotate, scale, shear, rotateOrder, rotatePivot, rotatePivotTranslate,
                             scalePivot, scalePivotTranslate, rotateAxis}) {
        MStatus st = addAttribute(a);
        if (!st)
            return st;
        for (const MObject& out : {matrix, inverseMatrix, worldMatrix, worldInverseMatrix})
            attributeAffects(a, out);
    }
    return MS::kSuccess;
}

MMatrix TransformNode::localMatrix(MDataBlock& block)
{
    auto vec = [&](const MObject& a) { return block.inputValue(a).asVector(); };
    const MVector t = vec(translate), r = vec(rotate), s = vec(scale), sh = vec(shear);
    const MVector rp = vec(rotatePivot), rpt = vec(rotatePivotTranslate), sp = vec(scalePivot),
                  spt = vec(scalePivotTranslate), ra = vec(rotateAxis);
    const int order = block.inputValue(rotateOrder).asShort();

    MTransformationMatrix tm;
    const double sv[3] = {s.x, s.y, s.z}, shv[3] = {sh.x, sh.y, sh.z}, rv[3] = {r.x, r.y, r.z};
    tm.setScalePivot(MPoint(sp), MSpace::kTransform, false);
    tm.setScalePivotTranslation(spt, MSpace::kTransform);
    tm.setScale(sv, MSpace::kTransform);
    tm.setShear(shv, MSpace::kTransform);
    tm.setRotatePivot(MPoint(rp), MSpace::kTransform, false);
    tm.setRotatePivotTranslation(rpt, MSpace::kTransform);
    tm.setRotateOrientation(MEulerRotation(ra).asQuaternion());
    const auto ro = order >= 0 && order < 6 ? MTransformationMatrix::RotationOrder(order + 1)
                                            : MTransformationMatrix::kXYZ;
    tm.setRotation(rv, ro);
    tm.setTranslation(t, MSpace::kTransform);
    return tm.asMatrix();
}

namespace {
dg::NodeTypeRegistrar transformType({"transform", 0x5846524d, &TransformNode::creator, &TransformNode::initialize,
                                     "dagNode", MFn::kTransform, MPxNode::kTransformNode});
} // namespace

} // namespace nodes
} // namespace kx
