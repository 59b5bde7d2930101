/*
 * Converts between a transform's channel attributes and a matrix. Channels is the meeting point:
 * localMatrix fills it from a data block during evaluation, transformationOf fills it from plugs,
 * and both hand it to compose, so the two routes agree on how the parts combine. setTransformation
 * goes the other way, splitting a transformation into parts and writing them to the node's plugs.
 * The static attribute objects tie these together, so initialize has to fill them before any
 * channel can be read or written.
 */
#include "nodes/TransformNode.h"

#include "dg/Registry.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MEulerRotation.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnUnitAttribute.h>
#include <maya/MPlug.h>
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
        // kInvalid means "no unit" here: the children become plain doubles, as scale needs, since
        // a factor must not be converted like a distance or an angle.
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
        // Shear children are named after axis pairs, so triple cannot build them. Their order
        // matters: compose passes them to setShear as XY, XZ, YZ.
        MFnNumericAttribute fn;
        MObject xy = fn.create("shearXY", "shxy", MFnNumericData::kDouble, 0.0);
        MObject xz = fn.create("shearXZ", "shxz", MFnNumericData::kDouble, 0.0);
        MObject yz = fn.create("shearYZ", "shyz", MFnNumericData::kDouble, 0.0);
        shear = fn.create("shear", "sh", xy, xz, yz);
    }
    {
        MFnEnumAttribute fn;
        rotateOrder = fn.create("rotateOrder", "ro", 0);
        // The fields follow the order of MTransformationMatrix::RotationOrder, which starts with
        // kInvalid = 0 and kXYZ = 1, so an enum value is one less than its Maya counterpart.
        // compose and setTransformation depend on this; reordering the names would change the
        // rotations of existing nodes.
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
        // The four matrices are inherited from DagNode. A channel that compose uses but this list
        // omits could change without marking them dirty, leaving stale results.
        for (const MObject& out : {matrix, inverseMatrix, worldMatrix, worldInverseMatrix})
            attributeAffects(a, out);
    }
    return MS::kSuccess;
}

namespace {

// One reading of all the channels, whichever route it came by. The rotations r and ra are in
// radians, as the Maya calls in compose expect.
struct Channels {
    MVector t, r, s, sh, rp, rpt, sp, spt, ra;
    int order = 0;
};

MTransformationMatrix compose(const Channels& c)
{
    MTransformationMatrix tm;
    const double sv[3] = {c.s.x, c.s.y, c.s.z}, shv[3] = {c.sh.x, c.sh.y, c.sh.z}, rv[3] = {c.r.x, c.r.y, c.r.z};
    // The false argument turns balancing off. With it on, Maya would adjust the pivot translation
    // to keep the matrix unchanged, but here the pivot and its translation are separate channels
    // and must both count as given.
    tm.setScalePivot(MPoint(c.sp), MSpace::kTransform, false);
    tm.setScalePivotTranslation(c.spt, MSpace::kTransform);
    tm.setScale(sv, MSpace::kTransform);
    tm.setShear(shv, MSpace::kTransform);
    tm.setRotatePivot(MPoint(c.rp), MSpace::kTransform, false);
    tm.setRotatePivotTranslation(c.rpt, MSpace::kTransform);
    tm.setRotateOrientation(MEulerRotation(c.ra).asQuaternion());
    // Shifts the enum value to Maya's numbering: 2 ("zxy") becomes 3, kZXY. A value outside 0 to 5
    // falls back to kXYZ rather than being cast to an order that does not exist.
    const auto ro = c.order >= 0 && c.order < 6 ? MTransformationMatrix::RotationOrder(c.order + 1)
                                                : MTransformationMatrix::kXYZ;
    tm.setRotation(rv, ro);
    tm.setTranslation(c.t, MSpace::kTransform);
    return tm;
}

MVector plugVector(const MObject& node, const MObject& attr)
{
    // Reading through plugs brings connected channels up to date and needs no data block, so this
    // suits callers outside compute.
    MPlug p(node, attr);
    double v[3] = {0, 0, 0};
    for (unsigned i = 0; i < 3; ++i)
        p.child(i).getValue(v[i]);
    return MVector(v[0], v[1], v[2]);
}

MStatus setPlugVector(const MObject& node, const MObject& attr, const MVector& v)
{
    MPlug p(node, attr);
    MStatus st;
    // Stops at the first component that cannot be set and returns its status; components already
    // written keep their new values.
    for (unsigned i = 0; i < 3 && st; ++i)
        st = p.child(i).setValue(v[i]);
    return st;
}

} // namespace

MMatrix TransformNode::localMatrix(MDataBlock& block)
{
    // During evaluation the inputs come from the block, so they belong to the same evaluation as
    // the matrix being computed.
    auto vec = [&](const MObject& a) { return block.inputValue(a).asVector(); };
    Channels c;
    c.t = vec(translate);
    c.r = vec(rotate);
    c.s = vec(scale);
    c.sh = vec(shear);
    c.rp = vec(rotatePivot);
    c.rpt = vec(rotatePivotTranslate);
    c.sp = vec(scalePivot);
    c.spt = vec(scalePivotTranslate);
    c.ra = vec(rotateAxis);
    c.order = block.inputValue(rotateOrder).asShort();
    return compose(c).asMatrix();
}

MTransformationMatrix TransformNode::transformationOf(const MObject& node)
{
    Channels c;
    c.t = plugVector(node, translate);
    c.r = plugVector(node, rotate);
    c.s = plugVector(node, scale);
    c.sh = plugVector(node, shear);
    c.rp = plugVector(node, rotatePivot);
    c.rpt = plugVector(node, rotatePivotTranslate);
    c.sp = plugVector(node, scalePivot);
    c.spt = plugVector(node, scalePivotTranslate);
    c.ra = plugVector(node, rotateAxis);
    MPlug(node, rotateOrder).getValue(c.order);
    return compose(c);
}

MStatus TransformNode::setTransformation(const MObject& node, const MTransformationMatrix& tm)
{
    double r[3], s[3], sh[3];
    MTransformationMatrix::RotationOrder order;
    // The angles come with the order they are meant for. Both are stored, because the same three
    // angles in another order describe a different rotation.
    tm.getRotation(r, order);
    tm.getScale(s, MSpace::kTransform);
    tm.getShear(sh, MSpace::kTransform);
    // The channels are written one after another, each only if the previous write succeeded. A
    // failure returns at the end with the earlier channels already changed; nothing is rolled
    // back.
    MStatus st = setPlugVector(node, translate, tm.getTranslation(MSpace::kTransform));
    if (st)
        st = setPlugVector(node, rotate, MVector(r[0], r[1], r[2]));
    // The reverse of the shift in compose: kZXY, 3, is stored as 2.
    if (st)
        st = MPlug(node, rotateOrder).setValue(int(order) - 1);
    if (st)
        st = setPlugVector(node, scale, MVector(s[0], s[1], s[2]));
    if (st)
        st = setPlugVector(node, shear, MVector(sh[0], sh[1], sh[2]));
    if (st)
        st = setPlugVector(node, rotatePivot, MVector(tm.rotatePivot(MSpace::kTransform)));
    if (st)
        st = setPlugVector(node, rotatePivotTranslate, tm.rotatePivotTranslation(MSpace::kTransform));
    if (st)
        st = setPlugVector(node, scalePivot, MVector(tm.scalePivot(MSpace::kTransform)));
    if (st)
        st = setPlugVector(node, scalePivotTranslate, tm.scalePivotTranslation(MSpace::kTransform));
    return st;
}

namespace {
dg::NodeTypeRegistrar transformType({"transform", 0x5846524d, &TransformNode::creator, &TransformNode::initialize,
                                     "dagNode", MFn::kTransform, MPxNode::kTransformNode});
} // namespace

} // namespace nodes
} // namespace kx
