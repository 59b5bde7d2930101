/*
 * Implements a plug as a node, an attribute and a list of array indexes, with no value of its own.
 * The values, locks and connections live in cells of the graph, which the methods look up from
 * those three parts on each call. Reads go through evaluate and fall back to the attribute's
 * default when there is no cell. Writes look for a cell, check it for an input or a lock, create
 * it if needed, store the value and then touch it. Structural methods only build new plugs by
 * changing the index list.
 */
#include <maya/MPlug.h>

#include "dg/Data.h"
#include "dg/Graph.h"
#include "dg/Messages.h"
#include "dg/Values.h"

#include <maya/MAngle.h>
#include <maya/MDistance.h>
#include <maya/MIntArray.h>
#include <maya/MPlugArray.h>
#include <maya/MTime.h>

using namespace kx::dg;

namespace {

Graph& graph()
{
    return Graph::instance();
}

void setStatus(MStatus* s, MStatus v)
{
    if (s)
        *s = v;
}

} // namespace

// An invalid node or attribute clears both handles, so a plug is never left half set and isNull
// reports it.
MPlug::MPlug(const MObject& node, const MObject& attribute) : node_(node), attr_(attribute)
{
    const Attribute* a = attributeOf(attribute);
    if (!nodeOf(node) || !a) {
        node_ = MObject();
        attr_ = MObject();
        return;
    }
    // Every array at or above the attribute takes an index, none given yet.
    for (const Attribute* x = a; x; x = x->parent)
        if (x->array && count_ < kMaxDepth)
            idx_[count_++] = kNoIndex;
}

// Takes the node and attribute as given and keeps at most kMaxDepth indexes; child and parent use
// it to hand on part of their own list.
MPlug::MPlug(const MObject& node, const MObject& attribute, const unsigned* indices, int count)
    : node_(node), attr_(attribute), count_(count < kMaxDepth ? count : kMaxDepth)
{
    for (int i = 0; i < count_; ++i)
        idx_[i] = indices[i];
}

bool MPlug::isNull(MStatus* status) const
{
    setStatus(status, MS::kSuccess);
    return node_.isNull() || attr_.isNull();
}

MObject MPlug::node(MStatus* status) const
{
    setStatus(status, node_.isNull() ? MS::kFailure : MS::kSuccess);
    return node_;
}

MObject MPlug::attribute(MStatus* status) const
{
    setStatus(status, attr_.isNull() ? MS::kFailure : MS::kSuccess);
    return attr_;
}

// Indexes are compared too, so an array plug and one of its elements differ although they share
// node and attribute.
bool MPlug::operator==(const MPlug& o) const
{
    if (node_ != o.node_ || attr_ != o.attr_ || count_ != o.count_)
        return false;
    for (int i = 0; i < count_; ++i)
        if (idx_[i] != o.idx_[i])
            return false;
    return true;
}

// ------------------------------------------------------------------ names

static std::string plugPath(const MPlug& p, bool longNames, bool fullPath)
{
    // The chain runs from the outermost attribute down to this one, and k counts only its arrays,
    // which matches the order of the plug's indexes.
    const Attribute* a = attributeOf(p.attribute());
    if (!a)
        return std::string();
    std::vector<const Attribute*> chain = a->chain();
    std::vector<std::string> parts;
    int k = 0;
    bool indexed = false;
    for (const Attribute* x : chain) {
        std::string s = longNames ? x->longName : x->shortName;
        if (x->array) {
            unsigned i = k < p.indexCount() ? p.indexAt(k) : MPlug::kNoIndex;
            ++k;
            if (i != MPlug::kNoIndex) {
                s += "[" + std::to_string(i) + "]";
                // Only an index above the last attribute sets this; an index on the last one is
                // already part of its own name.
                if (x != a)
                    indexed = true;
            }
        }
        parts.push_back(s);
    }
    // Without an index higher up, the last name is enough. For x inside element 2 of an array pts,
    // the short form x would lose the 2, so the result is pts[2].x even when no full path was
    // asked for.
    size_t first = (fullPath || indexed) ? 0 : parts.size() - 1;
    std::string out;
    for (size_t i = first; i < parts.size(); ++i) {
        if (!out.empty())
            out += '.';
        out += parts[i];
    }
    return out;
}

MString MPlug::name(MStatus* status) const
{
    const Node* n = nodeOf(node_);
    setStatus(status, n ? MS::kSuccess : MS::kFailure);
    if (!n)
        return MString();
    return MString(n->name + "." + plugPath(*this, true, false));
}

// The unnamed flags have no effect; only the node name, full path and long name choices change the
// result.
MString MPlug::partialName(bool includeNodeName, bool, bool, bool, bool useFullAttributePath,
                           bool useLongNames, MStatus* status) const
{
    const Node* n = nodeOf(node_);
    setStatus(status, n ? MS::kSuccess : MS::kFailure);
    if (!n)
        return MString();
    std::string s = plugPath(*this, useLongNames, useFullAttributePath);
    return MString(includeNodeName ? n->name + "." + s : s);
}

// ------------------------------------------------------------------ structure

bool MPlug::isArray(MStatus* status) const
{
    // When the attribute itself is an array, the last index belongs to it. No index there means
    // the plug stands for the whole array; isElement is the opposite case.
    const Attribute* a = attributeOf(attr_);
    setStatus(status, a ? MS::kSuccess : MS::kFailure);
    return a && a->array && count_ > 0 && idx_[count_ - 1] == kNoIndex;
}

bool MPlug::isElement(MStatus* status) const
{
    const Attribute* a = attributeOf(attr_);
    setStatus(status, a ? MS::kSuccess : MS::kFailure);
    return a && a->array && count_ > 0 && idx_[count_ - 1] != kNoIndex;
}

bool MPlug::isCompound(MStatus* status) const
{
    const Attribute* a = attributeOf(attr_);
    setStatus(status, a ? MS::kSuccess : MS::kFailure);
    return a && !a->children.empty();
}

bool MPlug::isChild(MStatus* status) const
{
    const Attribute* a = attributeOf(attr_);
    setStatus(status, a ? MS::kSuccess : MS::kFailure);
    return a && a->parent;
}

bool MPlug::isConnected(MStatus* status) const
{
    setStatus(status, isNull() ? MS::kFailure : MS::kSuccess);
    // A plug without a cell has no connections. This asks about the plug's own cell, whereas the
    // counting methods use connectedBelow on the parts.
    const Cell* c = graph().findCell(*this);
    return c && c->connected();
}

bool MPlug::isKeyable(MStatus* status) const
{
    const Attribute* a = attributeOf(attr_);
    setStatus(status, a ? MS::kSuccess : MS::kFailure);
    return a && a->keyable;
}

bool MPlug::isDynamic(MStatus* status) const
{
    const Attribute* a = attributeOf(attr_);
    setStatus(status, a ? MS::kSuccess : MS::kFailure);
    return a && a->dynamic;
}

bool MPlug::isLocked(MStatus* status) const
{
    setStatus(status, isNull() ? MS::kFailure : MS::kSuccess);
    const Cell* c = graph().findCell(*this);
    return c && c->locked;
}

static void lockTree(Cell* c, bool locked)
{
    // The flag goes down through compound children only; elements of an array cell keep their own.
    c->locked = locked;
    for (const auto& ch : c->children)
        lockTree(ch.get(), locked);
}

MStatus MPlug::setLocked(bool locked)
{
    // The lock is stored in the cell, so one is created here even if the plug still has its
    // default value.
    Cell* c = graph().cellOf(*this, true);
    if (!c)
        return MS::kInvalidParameter;
    lockTree(c, locked);
    return MS::kSuccess;
}

MPlug MPlug::elementByLogicalIndex(unsigned int logicalIndex, MStatus* status) const
{
    if (!isArray()) {
        reportError(MString("elementByLogicalIndex: ") + name() + " is not an array plug");
        setStatus(status, MS::kInvalidParameter);
        return MPlug();
    }
    // A negative int passed by a caller arrives as a large unsigned number, -1 as 4294967295, and
    // is refused here.
    if (logicalIndex > 0x7fffffffu) {
        reportError(MString("elementByLogicalIndex: negative index for ") + name());
        setStatus(status, MS::kInvalidParameter);
        return MPlug();
    }
    // Only the index of the copy changes. No cell is made, so the element need not exist yet and
    // numElements stays as it was.
    MPlug p(*this);
    p.idx_[p.count_ - 1] = logicalIndex;
    setStatus(status, MS::kSuccess);
    return p;
}

MPlug MPlug::elementByPhysicalIndex(unsigned int physicalIndex, MStatus* status) const
{
    const Cell* c = isArray() ? graph().findCell(*this) : nullptr;
    if (!c || physicalIndex >= c->elements.size()) {
        setStatus(status, MS::kInvalidParameter);
        return MPlug();
    }
    // Physical indexes count the existing elements: with logical indexes 2, 5 and 9 stored in that
    // order, physical 1 is logical 5. Adding or removing elements can shift them, so keep the
    // logical index if it must last.
    auto it = c->elements.begin();
    std::advance(it, physicalIndex);
    return elementByLogicalIndex(it->first, status);
}

MPlug MPlug::connectionByPhysicalIndex(unsigned int physicalIndex, MStatus* status) const
{
    const Cell* c = isArray() ? graph().findCell(*this) : nullptr;
    if (c) {
        unsigned k = 0;
        // k advances only on connected elements, because the right side of the test is skipped for
        // the others. If 5 and 9 of the elements 2, 5 and 9 are connected, physical 0 gives 5 and
        // 1 gives 9.
        for (const auto& e : c->elements)
            if (e.second->connectedBelow() && k++ == physicalIndex)
                return elementByLogicalIndex(e.first, status);
    }
    setStatus(status, MS::kInvalidParameter);
    return MPlug();
}

unsigned int MPlug::logicalIndex(MStatus* status) const
{
    if (!isElement()) {
        setStatus(status, MS::kFailure);
        return kNoIndex;
    }
    setStatus(status, MS::kSuccess);
    return idx_[count_ - 1];
}

unsigned int MPlug::numElements(MStatus* status) const
{
    if (!isArray()) {
        setStatus(status, MS::kFailure);
        return 0;
    }
    setStatus(status, MS::kSuccess);
    // An array without a cell is a valid empty array: the result is 0 with success, unlike the 0
    // with failure for a plug that is no array.
    const Cell* c = graph().findCell(*this);
    return c ? static_cast<unsigned>(c->elements.size()) : 0u;
}

unsigned int MPlug::numConnectedElements(MStatus* status) const
{
    if (!isArray()) {
        setStatus(status, MS::kFailure);
        return 0;
    }
    setStatus(status, MS::kSuccess);
    const Cell* c = graph().findCell(*this);
    unsigned n = 0;
    if (c)
        for (const auto& e : c->elements)
            if (e.second->connectedBelow())
                ++n;
    return n;
}

int MPlug::getExistingArrayAttributeIndices(MIntArray& indices, MStatus* status)
{
    // Cleared before the check, so a failed call does not leave the caller with old indexes.
    indices.clear();
    if (!isArray()) {
        setStatus(status, MS::kFailure);
        return 0;
    }
    setStatus(status, MS::kSuccess);
    if (const Cell* c = graph().findCell(*this))
        for (const auto& e : c->elements)
            indices.append(static_cast<int>(e.first));
    return static_cast<int>(indices.length());
}

MPlug MPlug::array(MStatus* status) const
{
    if (!isElement()) {
        setStatus(status, MS::kFailure);
        return MPlug();
    }
    MPlug p(*this);
    // Undoes elementByLogicalIndex: the last slot stays but loses its number, and indexes of
    // arrays further up are kept.
    p.idx_[p.count_ - 1] = kNoIndex;
    setStatus(status, MS::kSuccess);
    return p;
}

unsigned int MPlug::numChildren(MStatus* status) const
{
    const Attribute* a = attributeOf(attr_);
    setStatus(status, a ? MS::kSuccess : MS::kFailure);
    return a ? static_cast<unsigned>(a->children.size()) : 0u;
}

unsigned int MPlug::numConnectedChildren(MStatus* status) const
{
    setStatus(status, isNull() ? MS::kFailure : MS::kSuccess);
    const Cell* c = graph().findCell(*this);
    unsigned n = 0;
    if (c)
        for (const auto& ch : c->children)
            if (ch->connectedBelow())
                ++n;
    return n;
}

MPlug MPlug::child(const MObject& attribute, MStatus* status) const
{
    const Attribute* a = attributeOf(attr_);
    auto childAttr = kx::sharedAs<Attribute>(attribute);
    // Only a direct child is accepted. An array of compounds is refused because its child would
    // not say which element it belongs to; pick an element first.
    if (!a || !childAttr || childAttr->parent != a || isArray()) {
        setStatus(status, MS::kInvalidParameter);
        return MPlug();
    }
    MPlug p(node_, attribute, idx_, count_);
    // A child that is itself an array needs one more slot, unset at first, so that isArray holds
    // for the returned plug.
    if (childAttr->array && p.count_ < kMaxDepth)
        p.idx_[p.count_++] = kNoIndex;
    setStatus(status, MS::kSuccess);
    return p;
}

MPlug MPlug::child(unsigned int index, MStatus* status) const
{
    const Attribute* a = attributeOf(attr_);
    if (!a || index >= a->children.size()) {
        setStatus(status, MS::kInvalidParameter);
        return MPlug();
    }
    return child(MObject(a->children[index]), status);
}

MPlug MPlug::parent(MStatus* status) const
{
    const Attribute* a = attributeOf(attr_);
    if (!a || !a->parent) {
        setStatus(status, MS::kInvalidParameter);
        return MPlug();
    }
    // The last index goes only if it belongs to this attribute. From pts[2].w[3], with indexes 2
    // and 3, the parent is pts[2]; from pts[2].x the single index 2 belongs to the parent and
    // stays.
    MPlug p(node_, a->parent->asMObjectConst(), idx_, a->array ? count_ - 1 : count_);
    setStatus(status, MS::kSuccess);
    return p;
}

bool MPlug::connectedTo(MPlugArray& plugs, bool asDst, bool asSrc, MStatus* status) const
{
    plugs.clear();
    setStatus(status, isNull() ? MS::kFailure : MS::kSuccess);
    const Cell* c = graph().findCell(*this);
    if (!c)
        return false;
    // A cell has at most one input but may have several outputs, so the source comes first,
    // followed by the destinations. Connections of children or elements are not included.
    if (asDst && c->input)
        plugs.append(graph().plugOf(c->input->src));
    if (asSrc)
        for (const Connection* k : c->outputs)
            plugs.append(graph().plugOf(k->dst));
    return plugs.length() > 0;
}

// ------------------------------------------------------------------ values

MStatus MPlug::readNumber(double& value, int) const
{
    const Attribute* a = attributeOf(attr_);
    if (!a || nodeOf(node_) == nullptr)
        return MS::kInvalidParameter;
    // A compound or a whole array has no single number. Refusing here, before evaluate, leaves the
    // caller's variable untouched.
    if (!a->isNumericLike() || !a->children.empty() || isArray()) {
        reportError(MString("cannot read ") + name() + " as a number");
        return MS::kInvalidParameter;
    }
    // Evaluation comes before the read so that the cell's number is current; with no cell, the
    // attribute's default is the value.
    Cell* c = graph().evaluate(*this);
    value = c ? c->n[0] : a->defaults[0];
    return MS::kSuccess;
}

static MStatus writable(const MPlug& p, Cell* c)
{
    // A null cell passes, since it can have neither an input nor a lock. The input is tested
    // first, so a plug that is both connected and locked reports the connection.
    if (c && c->input) {
        reportError(MString("cannot set ") + p.name() + ": it has an incoming connection");
        return MS::kFailure;
    }
    if (c && c->locked) {
        reportError(MString("cannot set ") + p.name() + ": it is locked");
        return MS::kFailure;
    }
    return MS::kSuccess;
}

MStatus MPlug::writeNumber(double value)
{
    const Attribute* a = attributeOf(attr_);
    if (!a || nodeOf(node_) == nullptr)
        return MS::kInvalidParameter;
    if (!a->isNumericLike() || !a->children.empty() || isArray()) {
        reportError(MString("cannot set ") + name() + " from a number");
        return MS::kInvalidParameter;
    }
    // Looked up without creating, so a refused write to a locked or connected plug adds nothing to
    // the graph.
    Cell* c = graph().findCell(*this);
    MStatus st = writable(*this, c);
    if (!st)
        return st;
    if (!c)
        c = graph().cellOf(*this, true);
    if (!c)
        return MS::kInvalidParameter;
    // An attribute of whole numbers has no way to hold NaN, so the write is refused before the
    // stored value changes.
    if (!takesNumber(a, value)) {
        reportError(MString("cannot set ") + name() + " to NaN: it holds whole numbers");
        return MS::kInvalidParameter;
    }
    c->n[0] = normalise(a, value);
    c->refusedNaN = false;
    // A value set by hand needs no computing, so the cell counts as up to date. touch comes last,
    // when the number and both flags are already in place.
    c->dirty = false;
    graph().touch(c);
    return MS::kSuccess;
}

// These getters assign v only on success, which the as methods further down rely on. For bool, a
// stored 0.5 reads as true, since only exact zero is false.
MStatus MPlug::getValue(bool& v) const { double d = 0; MStatus s = readNumber(d); if (s) v = d != 0.0; return s; }
MStatus MPlug::getValue(char& v) const { double d = 0; MStatus s = readNumber(d); if (s) v = wholeNumber<char>(d); return s; }
MStatus MPlug::getValue(short& v) const { double d = 0; MStatus s = readNumber(d); if (s) v = wholeNumber<short>(d); return s; }
MStatus MPlug::getValue(int& v) const { double d = 0; MStatus s = readNumber(d); if (s) v = wholeNumber<int>(d); return s; }
MStatus MPlug::getValue(float& v) const { double d = 0; MStatus s = readNumber(d); if (s) v = static_cast<float>(d); return s; }
MStatus MPlug::getValue(double& v) const { return readNumber(v); }

MStatus MPlug::getValue(MTime& v) const
{
    double d = 0;
    MStatus s = readNumber(d);
    // The stored seconds are re-expressed in the UI time unit, so the caller gets an MTime whose
    // value counts in that unit: 2.0 seconds become 48 when it is 24 frames per second.
    if (s)
        v = MTime(MTime(d, MTime::kSeconds).as(MTime::uiUnit()), MTime::uiUnit());
    return s;
}

MStatus MPlug::getValue(MDistance& v) const
{
    double d = 0;
    MStatus s = readNumber(d);
    // Unlike time, a distance is handed back in its stored unit, centimetres, and the caller
    // converts with as().
    if (s)
        v = MDistance(d, MDistance::kCentimeters);
    return s;
}

MStatus MPlug::getValue(MAngle& v) const
{
    double d = 0;
    MStatus s = readNumber(d);
    if (s)
        v = MAngle(d, MAngle::kRadians);
    return s;
}

MStatus MPlug::setValue(bool v) { return writeNumber(v ? 1.0 : 0.0); }
MStatus MPlug::setValue(char v) { return writeNumber(v); }
MStatus MPlug::setValue(short v) { return writeNumber(v); }
MStatus MPlug::setValue(int v) { return writeNumber(v); }
MStatus MPlug::setValue(float v) { return writeNumber(v); }
MStatus MPlug::setValue(double v) { return writeNumber(v); }
// The unit types are turned into seconds, centimetres or radians before storing, so a distance of
// 1 inch is written as 2.54.
MStatus MPlug::setValue(const MTime& v) { return writeNumber(v.as(MTime::kSeconds)); }
MStatus MPlug::setValue(const MDistance& v) { return writeNumber(v.as(MDistance::kCentimeters)); }
MStatus MPlug::setValue(const MAngle& v) { return writeNumber(v.as(MAngle::kRadians)); }

MStatus MPlug::getValue(MString& v) const
{
    const Attribute* a = attributeOf(attr_);
    if (!a || !nodeOf(node_))
        return MS::kInvalidParameter;
    if (!(a->kind == AttrKind::Typed && a->dataType == MFnData::kString) && a->kind != AttrKind::Generic) {
        reportError(MString("cannot read ") + name() + " as a string");
        return MS::kInvalidParameter;
    }
    Cell* c = graph().evaluate(*this);
    MObject data = c ? c->data : a->defaultData;
    const auto* s = kx::objectAs<StringData>(data);
    // A generic attribute may hold some other kind of data, which fails here. No data at all is
    // not an error and reads as an empty string.
    if (!s && !data.isNull())
        return MS::kInvalidParameter;
    v = s ? s->value : MString();
    return MS::kSuccess;
}

MStatus MPlug::setValue(const MString& v)
{
    const Attribute* a = attributeOf(attr_);
    // Narrower than the getter: a generic attribute can be read as a string but not written
    // through this overload.
    if (!a || !(a->kind == AttrKind::Typed && a->dataType == MFnData::kString)) {
        reportError(MString("cannot set ") + name() + " from a string");
        return MS::kInvalidParameter;
    }
    // Needs a named variable because the data overload takes a non-const reference. That overload
    // also does the lock and connection checks.
    MObject data(std::make_shared<StringData>(v));
    return setValue(data);
}

MStatus MPlug::setValue(const char* v)
{
    // The explicit MString matters: a bare pointer would convert to bool in preference to MString,
    // and the call would write a number.
    return setValue(MString(v));
}

MStatus MPlug::getValue(MObject& v) const
{
    const Attribute* a = attributeOf(attr_);
    if (!a || !nodeOf(node_))
        return MS::kInvalidParameter;
    if (!a->holdsData()) {
        reportError(MString("cannot read ") + name() + " as a data object");
        return MS::kInvalidParameter;
    }
    Cell* c = graph().evaluate(*this);
    v = c ? c->data : a->defaultData;
    // A matrix plug with no data yields a newly made MatrixData instead of a null object. It is
    // not stored in the cell, so a second read makes another one.
    if (v.isNull() && a->kind == AttrKind::Matrix)
        v = MObject(std::make_shared<MatrixData>());
    return MS::kSuccess;
}

MStatus MPlug::setValue(MObject& v)
{
    const Attribute* a = attributeOf(attr_);
    if (!a || !nodeOf(node_))
        return MS::kInvalidParameter;
    // The type is checked before the graph is searched, so unsuitable data is reported as such
    // even on a locked plug.
    if (!a->holdsData() || isArray() || !acceptsData(a, v)) {
        reportError(MString("cannot set ") + name() + ": the data object is of the wrong type");
        return MS::kInvalidParameter;
    }
    Cell* c = graph().findCell(*this);
    MStatus st = writable(*this, c);
    if (!st)
        return st;
    if (!c)
        c = graph().cellOf(*this, true);
    if (!c)
        return MS::kInvalidParameter;
    c->data = v;
    // Marked up to date for the same reason as in writeNumber; otherwise a later evaluation could
    // treat the new data as stale.
    c->dirty = false;
    graph().touch(c);
    return MS::kSuccess;
}

// Body of the as methods: the type T selects the getValue overload. A failed getter leaves v
// alone, so the fallback is what gets returned. It declares variables, uses the enclosing status
// parameter and ends in a return, so it has to be the whole body.
#define KX_AS(T, fallback)        \
    T v = fallback;               \
    MStatus s = getValue(v);      \
    setStatus(status, s);         \
    return v

// The context argument is unnamed and takes no part in the result, which is what getValue reads.
bool MPlug::asBool(MDGContext&, MStatus* status) const { KX_AS(bool, false); }
char MPlug::asChar(MDGContext&, MStatus* status) const { KX_AS(char, 0); }
short MPlug::asShort(MDGContext&, MStatus* status) const { KX_AS(short, 0); }
int MPlug::asInt(MDGContext&, MStatus* status) const { KX_AS(int, 0); }
float MPlug::asFloat(MDGContext&, MStatus* status) const { KX_AS(float, 0.0f); }
double MPlug::asDouble(MDGContext&, MStatus* status) const { KX_AS(double, 0.0); }
MString MPlug::asString(MDGContext&, MStatus* status) const { KX_AS(MString, MString()); }
MObject MPlug::asMObject(MDGContext&, MStatus* status) const { KX_AS(MObject, MObject()); }
MTime MPlug::asMTime(MDGContext&, MStatus* status) const { KX_AS(MTime, MTime()); }
MDistance MPlug::asMDistance(MDGContext&, MStatus* status) const { KX_AS(MDistance, MDistance()); }
MAngle MPlug::asMAngle(MDGContext&, MStatus* status) const { KX_AS(MAngle, MAngle()); }
