#include <maya/MFnTransform.h>

#include "dag/DagOps.h"
#include "nodes/TransformNode.h"

using kx::nodes::TransformNode;

namespace {

void setStatus(MStatus* status, bool ok)
{
    if (status)
        *status = ok ? MS::kSuccess : MS::kInvalidParameter;
}

} // namespace

MFnTransform::MFnTransform(const MObject& object, MStatus* status)
{
    MStatus st = setObject(object);
    if (status)
        *status = st;
}

MFnTransform::MFnTransform(const MDagPath& path, MStatus* status)
{
    MStatus st = setObject(path);
    if (status)
        *status = st;
}

bool MFnTransform::accepts(const MObject& object) const { return object.hasFn(MFn::kTransform); }

MObject MFnTransform::create(const MObject& parent, MStatus* status)
{
    MObject node = kx::dag::createDagNode("transform", MString(), parent, status);
    if (!node.isNull())
        setObject(node);
    return node;
}

MTransformationMatrix MFnTransform::transformation(MStatus* status) const
{
    setStatus(status, !obj_.isNull());
    return obj_.isNull() ? MTransformationMatrix() : TransformNode::transformationOf(obj_);
}

MStatus MFnTransform::set(const MTransformationMatrix& transform)
{
    return obj_.isNull() ? MStatus(MS::kInvalidParameter) : TransformNode::setTransformation(obj_, transform);
}

MVector MFnTransform::getTranslation(MSpace::Space space, MStatus* status) const
{
    setStatus(status, !obj_.isNull());
    if (obj_.isNull())
        return MVector();
    if (space == MSpace::kWorld) {
        const MMatrix m = path().inclusiveMatrix();
        return MVector(m[3][0], m[3][1], m[3][2]);
    }
    return TransformNode::transformationOf(obj_).getTranslation(space);
}

MStatus MFnTransform::setTranslation(const MVector& vec, MSpace::Space space)
{
    if (obj_.isNull())
        return MS::kInvalidParameter;
    MTransformationMatrix tm = TransformNode::transformationOf(obj_);
    MVector v = vec;
    if (space == MSpace::kWorld) {
        // The translation that puts the node's origin at vec given what lies above it.
        const MMatrix above = path().exclusiveMatrixInverse();
        const MPoint local = MPoint(vec) * above;
        v = MVector(local);
        space = MSpace::kTransform;
    }
    tm.setTranslation(v, space);
    return TransformNode::setTransformation(obj_, tm);
}

MStatus MFnTransform::translateBy(const MVector& vec, MSpace::Space space)
{
    if (obj_.isNull())
        return MS::kInvalidParameter;
    MTransformationMatrix tm = TransformNode::transformationOf(obj_);
    tm.addTranslation(vec, space == MSpace::kWorld ? MSpace::kTransform : space);
    return TransformNode::setTransformation(obj_, tm);
}

MStatus MFnTransform::getRotation(MEulerRotation& rotation) const
{
    if (obj_.isNull())
        return MS::kInvalidParameter;
    rotation = TransformNode::transformationOf(obj_).eulerRotation();
    return MS::kSuccess;
}

MStatus MFnTransform::getRotation(double rotation[3], MTransformationMatrix::RotationOrder& order) const
{
    if (obj_.isNull())
        return MS::kInvalidParameter;
    return TransformNode::transformationOf(obj_).getRotation(rotation, order);
}

MStatus MFnTransform::getRotation(MQuaternion& quaternion, MSpace::Space) const
{
    if (obj_.isNull())
        return MS::kInvalidParameter;
    quaternion = TransformNode::transformationOf(obj_).rotation();
    return MS::kSuccess;
}

MStatus MFnTransform::setRotation(const MEulerRotation& rotation)
{
    const double r[3] = {rotation.x, rotation.y, rotation.z};
    return setRotation(r, MTransformationMatrix::RotationOrder(int(rotation.order) + 1));
}

MStatus MFnTransform::setRotation(const double rotation[3], MTransformationMatrix::RotationOrder order)
{
    if (obj_.isNull())
        return MS::kInvalidParameter;
    MTransformationMatrix tm = TransformNode::transformationOf(obj_);
    tm.setRotation(rotation, order);
    return TransformNode::setTransformation(obj_, tm);
}

MTransformationMatrix::RotationOrder MFnTransform::rotationOrder(MStatus* status) const
{
    setStatus(status, !obj_.isNull());
    return obj_.isNull() ? MTransformationMatrix::kInvalid
                         : TransformNode::transformationOf(obj_).rotationOrder();
}

MStatus MFnTransform::getScale(double scale[3]) const
{
    if (obj_.isNull())
        return MS::kInvalidParameter;
    return TransformNode::transformationOf(obj_).getScale(scale, MSpace::kTransform);
}

MStatus MFnTransform::setScale(const double scale[3])
{
    if (obj_.isNull())
        return MS::kInvalidParameter;
    MTransformationMatrix tm = TransformNode::transformationOf(obj_);
    tm.setScale(scale, MSpace::kTransform);
    return TransformNode::setTransformation(obj_, tm);
}

MStatus MFnTransform::getShear(double shear[3]) const
{
    if (obj_.isNull())
        return MS::kInvalidParameter;
    return TransformNode::transformationOf(obj_).getShear(shear, MSpace::kTransform);
}

MStatus MFnTransform::setShear(const double shear[3])
{
    if (obj_.isNull())
        return MS::kInvalidParameter;
    MTransformationMatrix tm = TransformNode::transformationOf(obj_);
    tm.setShear(shear, MSpace::kTransform);
    return TransformNode::setTransformation(obj_, tm);
}

MPoint MFnTransform::rotatePivot(MSpace::Space space, MStatus* status) const
{
    setStatus(status, !obj_.isNull());
    if (obj_.isNull())
        return MPoint();
    const MTransformationMatrix tm = TransformNode::transformationOf(obj_);
    if (space == MSpace::kWorld)
        return tm.rotatePivot(MSpace::kTransform) * tm.asMatrix() * path().exclusiveMatrix();
    return tm.rotatePivot(space);
}

MStatus MFnTransform::setRotatePivot(const MPoint& point, MSpace::Space space, bool balance)
{
    if (obj_.isNull())
        return MS::kInvalidParameter;
    MTransformationMatrix tm = TransformNode::transformationOf(obj_);
    tm.setRotatePivot(point, space == MSpace::kWorld ? MSpace::kTransform : space, balance);
    return TransformNode::setTransformation(obj_, tm);
}

MPoint MFnTransform::scalePivot(MSpace::Space space, MStatus* status) const
{
    setStatus(status, !obj_.isNull());
    return obj_.isNull() ? MPoint() : TransformNode::transformationOf(obj_).scalePivot(space);
}

MStatus MFnTransform::setScalePivot(const MPoint& point, MSpace::Space space, bool balance)
{
    if (obj_.isNull())
        return MS::kInvalidParameter;
    MTransformationMatrix tm = TransformNode::transformationOf(obj_);
    tm.setScalePivot(point, space == MSpace::kWorld ? MSpace::kTransform : space, balance);
    return TransformNode::setTransformation(obj_, tm);
}
