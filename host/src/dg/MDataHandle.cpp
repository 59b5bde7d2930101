#include <maya/MDataHandle.h>

#include "dg/Data.h"
#include "dg/Graph.h"
#include "dg/Messages.h"
#include "dg/Values.h"

#include <maya/MAngle.h>
#include <maya/MDistance.h>
#include <maya/MFloatMatrix.h>
#include <maya/MFloatVector.h>
#include <maya/MMatrix.h>
#include <maya/MPlug.h>
#include <maya/MPxData.h>
#include <maya/MTime.h>
#include <maya/MVector.h>

using namespace kx::dg;

bool MDataHandle::isNumeric() const
{
    return c_ && c_->attr->isNumericLike();
}

MFnData::Type MDataHandle::type() const
{
    if (!c_)
        return MFnData::kInvalid;
    if (c_->attr->isNumericLike())
        return MFnData::kNumeric;
    if (const Data* d = dataOf(c_->data))
        return d->dataType();
    return c_->attr->kind == AttrKind::Matrix ? MFnData::kMatrix : c_->attr->dataType;
}

MFnNumericData::Type MDataHandle::numericType() const
{
    return c_ ? c_->attr->numericType : MFnNumericData::kInvalid;
}

MObject MDataHandle::attribute()
{
    return c_ ? c_->attr->asMObject() : MObject();
}

// A value component: the cell itself for a single value, a child for a compound.
double MDataHandle::component(int i) const
{
    if (!c_)
        return 0.0;
    if (c_->children.empty())
        return c_->n[i];
    return static_cast<size_t>(i) < c_->children.size() ? c_->children[static_cast<size_t>(i)]->n[0] : 0.0;
}

// A whole-number cell refuses a NaN and keeps its value, said once until a good value comes.
static void store(Cell* c, double v)
{
    if (!takesNumber(c->attr, v)) {
        if (!c->refusedNaN)
            reportError(nanRefusal(Graph::instance().plugOf(c).name(), c->n[0]));
        c->refusedNaN = true;
        return;
    }
    c->n[0] = normalise(c->attr, v);
    c->refusedNaN = false;
}

void MDataHandle::setComponents(const double* v, int n)
{
    if (!c_)
        return;
    if (c_->children.empty()) {
        store(c_, v[0]);
        for (int i = 1; i < n && i < 3; ++i)
            c_->n[i] = v[i];
        return;
    }
    for (size_t i = 0; i < c_->children.size() && static_cast<int>(i) < n; ++i)
        store(c_->children[i].get(), v[i]);
}

bool MDataHandle::asBool() const { return component(0) != 0.0; }
char MDataHandle::asChar() const { return wholeNumber<char>(component(0)); }
unsigned char MDataHandle::asUChar() const { return wholeNumber<unsigned char>(component(0)); }
short MDataHandle::asShort() const { return wholeNumber<short>(component(0)); }
int MDataHandle::asInt() const { return wholeNumber<int>(component(0)); }
float MDataHandle::asFloat() const { return static_cast<float>(component(0)); }
double MDataHandle::asDouble() const { return component(0); }

double3& MDataHandle::asDouble3()
{
    static double3 none = {0, 0, 0};
    if (!c_)
        return none;
    if (!c_->children.empty())
        for (int i = 0; i < 3; ++i)
            c_->n[i] = component(i);
    return *reinterpret_cast<double3*>(c_->n);
}

float3& MDataHandle::asFloat3()
{
    static float3 none = {0, 0, 0};
    if (!c_)
        return none;
    for (int i = 0; i < 3; ++i)
        c_->f3[i] = static_cast<float>(component(i));
    return *reinterpret_cast<float3*>(c_->f3);
}

int3& MDataHandle::asInt3()
{
    static int3 none = {0, 0, 0};
    if (!c_)
        return none;
    for (int i = 0; i < 3; ++i)
        c_->i3[i] = wholeNumber<int>(component(i));
    return *reinterpret_cast<int3*>(c_->i3);
}

short3& MDataHandle::asShort3()
{
    static short3 none = {0, 0, 0};
    if (!c_)
        return none;
    for (int i = 0; i < 3; ++i)
        c_->s3[i] = wholeNumber<short>(component(i));
    return *reinterpret_cast<short3*>(c_->s3);
}

MVector MDataHandle::asVector() const
{
    return MVector(component(0), component(1), component(2));
}

MFloatVector MDataHandle::asFloatVector() const
{
    return MFloatVector(static_cast<float>(component(0)), static_cast<float>(component(1)),
                        static_cast<float>(component(2)));
}

MTime MDataHandle::asTime() const
{
    MTime::Unit ui = MTime::uiUnit();
    return MTime(MTime(component(0), MTime::kSeconds).as(ui), ui);
}

MDistance MDataHandle::asDistance() const
{
    return MDistance(component(0), MDistance::kCentimeters);
}

MAngle MDataHandle::asAngle() const
{
    return MAngle(component(0), MAngle::kRadians);
}

MMatrix& MDataHandle::asMatrix()
{
    static MMatrix none;
    if (!c_)
        return none;
    auto* m = kx::objectAs<MatrixData>(c_->data);
    if (!m) {
        auto fresh = std::make_shared<MatrixData>();
        m = fresh.get();
        c_->data = MObject(fresh);
    }
    return m->value;
}

MFloatMatrix MDataHandle::asFloatMatrix() const
{
    MFloatMatrix out;
    const auto* m = c_ ? kx::objectAs<MatrixData>(c_->data) : nullptr;
    if (m)
        for (unsigned r = 0; r < 4; ++r)
            for (unsigned c = 0; c < 4; ++c)
                out(r, c) = static_cast<float>(m->value(r, c));
    return out;
}

MString& MDataHandle::asString()
{
    static MString none;
    if (!c_)
        return none;
    auto* s = kx::objectAs<StringData>(c_->data);
    if (!s) {
        auto fresh = std::make_shared<StringData>();
        s = fresh.get();
        c_->data = MObject(fresh);
    }
    return s->value;
}

static MObject dataOfType(const Cell* c, MFnData::Type t)
{
    const Data* d = c ? dataOf(c->data) : nullptr;
    return d && d->dataType() == t ? c->data : MObject();
}

MObject MDataHandle::asNurbsSurface() const { return dataOfType(c_, MFnData::kNurbsSurface); }
MObject MDataHandle::asNurbsCurve() const { return dataOfType(c_, MFnData::kNurbsCurve); }
MObject MDataHandle::asMesh() const { return dataOfType(c_, MFnData::kMesh); }

MPxData* MDataHandle::asPluginData() const
{
    const auto* p = c_ ? kx::objectAs<PluginData>(c_->data) : nullptr;
    return p ? p->data() : nullptr;
}

MObject MDataHandle::data()
{
    return c_ ? c_->data : MObject();
}

MMatrix MDataHandle::geometryTransformMatrix() const
{
    const Data* d = c_ ? dataOf(c_->data) : nullptr;
    return d ? d->geometryMatrix() : MMatrix();
}

MDataHandle MDataHandle::child(const MObject& attribute)
{
    const Attribute* a = attributeOf(attribute);
    if (!c_ || !a || c_->isHolder())
        return MDataHandle();
    int i = c_->attr->childIndex(a);
    if (i < 0 || static_cast<size_t>(i) >= c_->children.size())
        return MDataHandle();
    // Reading the parent already brought the children up to date.
    return MDataHandle(c_->children[static_cast<size_t>(i)].get());
}

MDataHandle MDataHandle::child(const MPlug& plug)
{
    return child(plug.attribute());
}

void MDataHandle::set(bool v) { double d = v ? 1.0 : 0.0; setComponents(&d, 1); }
void MDataHandle::set(char v) { double d = v; setComponents(&d, 1); }
void MDataHandle::set(short v) { double d = v; setComponents(&d, 1); }
void MDataHandle::set(int v) { double d = v; setComponents(&d, 1); }
void MDataHandle::set(float v) { double d = v; setComponents(&d, 1); }
void MDataHandle::set(double v) { setComponents(&v, 1); }
void MDataHandle::set(double x, double y) { double d[2] = {x, y}; setComponents(d, 2); }
void MDataHandle::set(double x, double y, double z) { double d[3] = {x, y, z}; setComponents(d, 3); }
void MDataHandle::set(float x, float y, float z) { double d[3] = {x, y, z}; setComponents(d, 3); }
void MDataHandle::set(int x, int y, int z) { double d[3] = {double(x), double(y), double(z)}; setComponents(d, 3); }
void MDataHandle::set(const MVector& v) { double d[3] = {v.x, v.y, v.z}; setComponents(d, 3); }
void MDataHandle::set(const MFloatVector& v) { double d[3] = {v.x, v.y, v.z}; setComponents(d, 3); }
void MDataHandle::setMVector(const MVector& v) { set(v); }
void MDataHandle::setMFloatVector(const MFloatVector& v) { set(v); }

void MDataHandle::set(const MTime& t)
{
    double d = t.as(MTime::kSeconds);
    setComponents(&d, 1);
}
void MDataHandle::setMTime(const MTime& t) { set(t); }

void MDataHandle::set(const MDistance& v)
{
    double d = v.as(MDistance::kCentimeters);
    setComponents(&d, 1);
}
void MDataHandle::setMDistance(const MDistance& v) { set(v); }

void MDataHandle::set(const MAngle& v)
{
    double d = v.as(MAngle::kRadians);
    setComponents(&d, 1);
}
void MDataHandle::setMAngle(const MAngle& v) { set(v); }

void MDataHandle::set(const MMatrix& m)
{
    if (c_ && c_->attr->holdsData())
        c_->data = MObject(std::make_shared<MatrixData>(m));
}
void MDataHandle::setMMatrix(const MMatrix& m) { set(m); }

void MDataHandle::set(const MFloatMatrix& fm)
{
    MMatrix m;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            m(r, c) = fm(r, c);
    set(m);
}

void MDataHandle::set(const MString& s)
{
    if (c_ && c_->attr->holdsData())
        c_->data = MObject(std::make_shared<StringData>(s));
}

MStatus MDataHandle::set(const MObject& data)
{
    if (!c_)
        return MS::kInvalidParameter;
    if (!acceptsData(c_->attr, data)) {
        reportError(MString("cannot set ") + c_->attr->longName.c_str() + ": the data object is of the wrong type");
        return MS::kInvalidParameter;
    }
    c_->data = data;
    return MS::kSuccess;
}

MStatus MDataHandle::set(MPxData* data)
{
    return set(PluginData::wrap(data));
}

void MDataHandle::setClean()
{
    if (c_)
        Graph::instance().clean(c_);
}

void MDataHandle::copy(const MDataHandle& source)
{
    if (c_ && source.c_)
        Graph::instance().copyValue(source.c_, c_);
}
