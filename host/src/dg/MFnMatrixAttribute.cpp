/*
 * Creates matrix attributes and sets their default, which is kept as a MatrixData object in
 * defaultData. Later calls work on the attribute that create left in obj_.
 */
#include <maya/MFloatMatrix.h>
#include <maya/MFnMatrixAttribute.h>

#include "dg/AttrFn.h"
#include "dg/Data.h"

using namespace kx::dg;

MFnMatrixAttribute::MFnMatrixAttribute(const MObject& attribute, MStatus* status)
{
    MStatus st = setObject(attribute);
    if (status)
        *status = st;
}

bool MFnMatrixAttribute::accepts(const MObject& object) const
{
    const Attribute* a = attributeOf(object);
    return a && a->kind == AttrKind::Matrix;
}

MObject MFnMatrixAttribute::create(const MString& ln, const MString& sn, Type type, MStatus* status)
{
    auto a = newAttribute(AttrKind::Matrix, ln, sn, status);
    if (!a)
        return MObject();
    a->dataType = MFnData::kMatrix;
    // Precision is recorded as a flag; every type other than kFloat leaves it false.
    a->matrixIsFloat = type == kFloat;
    obj_ = MObject(a);
    return obj_;
}

MStatus MFnMatrixAttribute::setDefault(const MMatrix& value)
{
    Attribute* a = attributeOf(obj_);
    if (!a)
        return MS::kInvalidParameter;
    a->defaultData = MObject(std::make_shared<MatrixData>(value));
    return MS::kSuccess;
}

MStatus MFnMatrixAttribute::setDefault(const MFloatMatrix& value)
{
    // Defaults are held as MMatrix whatever the flag says, so the sixteen floats are widened and
    // passed to the other overload.
    MMatrix m;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            m(r, c) = value(r, c);
    return setDefault(m);
}
