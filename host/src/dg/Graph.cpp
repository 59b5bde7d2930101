/*
 * Holds the scene's nodes, names and connections, and moves values between them on demand. Plugs
 * are addresses; cellOf and findCell turn them into cells, which carry values, dirty flags and
 * links, and plugOf goes the other way. A change pushes dirtiness forward through touch, spread
 * and makeDirty, along connections and affected attributes. Values are worked out later, when pull
 * copies a cell's input or runs its node's compute and then cleans it. link and breakConnection
 * keep the connection table, the destination's input and the source's outputs in step.
 */
#include "dg/Graph.h"

#include "dg/Messages.h"
#include "dg/Registry.h"
#include "dg/Units.h"
#include "dg/Values.h"

#include <maya/MDataBlock.h>
#include <maya/MPxNode.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace kx::dg {

namespace {
CommandRunner g_runner = nullptr;
}

void setCommandRunner(CommandRunner runner)
{
    g_runner = runner;
}

CommandRunner commandRunner()
{
    return g_runner;
}

namespace {
Graph* theGraph = nullptr;

std::vector<std::pair<std::string, std::string>>& defaultNodeList()
{
    // Made on the first call, so addDefaultNode can be used from a static initialiser in another
    // source file, whatever order those run in.
    static std::vector<std::pair<std::string, std::string>> list;
    return list;
}
} // namespace

Graph& Graph::instance()
{
    // Built on first use and never destroyed: plug-ins may unload after static destruction.
    if (!theGraph) {
        theGraph = new Graph();
        // theGraph is already set here, so a node's creator or postConstructor that calls
        // instance() gets this graph instead of starting a second one.
        theGraph->timeNode_ = theGraph->createNode("time", "time1");
        theGraph->defaultNodes_.push_back(theGraph->timeNode_);
        for (const auto& d : defaultNodeList())
            theGraph->defaultNodes_.push_back(theGraph->createNode(MString(d.first.c_str()), MString(d.second.c_str())));
    }
    return *theGraph;
}

void Graph::addDefaultNode(const char* typeName, const char* name)
{
    defaultNodeList().emplace_back(typeName, name);
    // Before the graph exists, the list entry is enough, since instance() creates the listed
    // nodes. Once it exists, that loop has run, so the node is made here.
    if (theGraph)
        theGraph->defaultNodes_.push_back(theGraph->createNode(MString(typeName), MString(name)));
}

bool Graph::isDefaultNode(const MObject& node) const
{
    return std::find(defaultNodes_.begin(), defaultNodes_.end(), node) != defaultNodes_.end();
}

Graph::Graph() = default;

// ------------------------------------------------------------------------------ names

bool Graph::validName(const std::string& s, bool allowHash)
{
    // One trailing "#" may be left out of the check, but it needs a name before it: with allowHash
    // "ball#" passes, while "#" and "ball##" fail. Without allowHash "ball#" fails too.
    size_t end = s.size();
    if (allowHash && end > 0 && s[end - 1] == '#')
        --end;
    if (end == 0)
        return false;
    for (size_t i = 0; i < end; ++i) {
        unsigned char ch = static_cast<unsigned char>(s[i]);
        bool ok = std::isalpha(ch) || ch == '_' || (i > 0 && std::isdigit(ch));
        if (!ok || ch > 127)
            return false;
    }
    return true;
}

namespace {

// The name the naming rules give a valid wanted name: the first candidate free() accepts, trying
// the name itself (unless it ends in "#"), then its base numbered from the lowest number that may
// be free. free() may take the name as it accepts it.
template <typename Free>
std::string firstFreeName(const std::string& wanted, std::unordered_map<std::string, unsigned long>& freeFrom,
                          Free&& free)
{
    std::string base;
    if (wanted.back() == '#') {
        // Digits before the "#" stay part of the base, so "ball2#" leads to ball21, ball22 and so
        // on.
        base = wanted.substr(0, wanted.size() - 1);
    } else {
        if (free(wanted))
            return wanted;
        base = wanted;
        // A valid name does not start with a digit, so something is left in base. If "ball7" is
        // taken, the search goes on with "ball" plus a number, which may be lower than 7.
        while (!base.empty() && std::isdigit(static_cast<unsigned char>(base.back())))
            base.pop_back();
    }
    // The search resumes at the number last found for this base instead of counting from 1 each
    // time. A base not seen before gets a new entry of 0, which is raised to 1.
    unsigned long& from = freeFrom[base];
    if (from == 0)
        from = 1;
    for (unsigned long n = from;; ++n) {
        std::string candidate = base + std::to_string(n);
        if (free(candidate)) {
            // Stored as n and not n + 1, because uniqueName only asks and leaves the name free for
            // the next call. If ball2 was really taken, the next search tries it once more and
            // moves on to ball3.
            from = n;
            return candidate;
        }
    }
}

} // namespace

MString Graph::uniqueName(const MString& wanted, MStatus* status) const
{
    std::string s = wanted.asChar();
    if (!validName(s, true)) {
        if (status)
            *status = MS::kInvalidParameter;
        return MString();
    }
    if (status)
        *status = MS::kSuccess;
    return MString(firstFreeName(s, freeFrom_, [&](const std::string& c) { return !names_.count(c); }));
}

void Graph::nameReleased(const std::string& name)
{
    // Splits the name into base and trailing number, so that a freed number can be found again:
    // "ball12" gives "ball" and 12. Names that are all digits or have no number at the end have
    // nothing to record.
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])))
        --end;
    if (end == name.size() || end == 0 || name.size() - end > 9)
        return;
    unsigned long n = 0; // at most nine digits
    for (size_t i = end; i < name.size(); ++i)
        n = 10 * n + static_cast<unsigned long>(name[i] - '0');
    if (n == 0)
        return;
    auto it = freeFrom_.find(name.substr(0, end));
    // The entry is only ever lowered here: with 7 stored, releasing ball3 makes it 3, and
    // releasing ball9 leaves 7. Leading zeros are lost, so ball007 counts as 7, which can only
    // make a search start earlier.
    if (it != freeFrom_.end() && n < it->second)
        it->second = n;
}

// ------------------------------------------------------------------------------ nodes

MObject Graph::insertNode(NodeType* t, const MString& name, MStatus* status)
{
    auto fail = [&](MStatus::MStatusCode code, const MString& message) {
        reportError(message);
        if (status)
            *status = code;
        return MObject();
    };
    if (!t->creator || t->abstract)
        return fail(MS::kInvalidParameter, MString("cannot create a node of abstract type \"") +
                                                t->name.c_str() + "\"");
    // With no name given, the type name is numbered: a type "foo" yields foo1 when that is free.
    const std::string wanted = name.length() == 0 ? t->name + "#" : std::string(name.asChar());
    if (!validName(wanted, true))
        return fail(MS::kInvalidParameter, MString("invalid node name \"") + wanted.c_str() + "\"");
    auto* px = static_cast<MPxNode*>(t->creator());
    if (!px)
        return fail(MS::kInsufficientMemory, MString("cannot create a node of type \"") +
                                                 t->name.c_str() + "\"");
    auto node = std::make_shared<Node>(t, px);
    px->node_ = node.get();
    // Each candidate name is looked up once: the first free one is taken as it is found.
    node->name = firstFreeName(wanted, freeFrom_,
                               [&](const std::string& c) { return names_.try_emplace(c, node.get()).second; });
    node->serial = nextNodeSerial_++;
    node->alive = true;
    nodes_.emplace_hint(nodes_.end(), node->serial, node); // the newest serial
    // Runs last, when the node has its name, serial and place in nodes_ and px knows its node, so
    // the plug-in's code can already use the node as part of the scene.
    px->postConstructor();
    if (status)
        *status = MS::kSuccess;
    return MObject(node);
}

MObject Graph::createNode(const MString& typeName, const MString& name, MStatus* status)
{
    NodeType* t = Registry::instance().findType(typeName.asChar());
    if (!t) {
        reportError(MString("unknown node type \"") + typeName + "\"");
        if (status)
            *status = MS::kInvalidParameter;
        return MObject();
    }
    return insertNode(t, name, status);
}

MObject Graph::createNode(unsigned typeId, const MString& name, MStatus* status)
{
    NodeType* t = Registry::instance().findType(typeId);
    if (!t) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%x", typeId);
        reportError(MString("unknown node type id ") + hex);
        if (status)
            *status = MS::kInvalidParameter;
        return MObject();
    }
    return insertNode(t, name, status);
}

MObject Graph::findNode(const MString& name) const
{
    auto it = names_.find(name.asChar());
    return it == names_.end() ? MObject() : it->second->asMObject();
}

MStatus Graph::renameNode(const MObject& obj, const MString& newName)
{
    Node* n = nodeOf(obj);
    if (!n || !n->alive) {
        reportError("cannot rename: no such node");
        return MS::kInvalidParameter;
    }
    const std::string wanted = newName.asChar();
    if (n->name == wanted)
        return MS::kSuccess;
    if (!validName(wanted, true)) {
        reportError(MString("invalid node name \"") + newName + "\"");
        return MS::kInvalidParameter;
    }
    // The node's own name does not count as taken. Its entry is put back under each candidate
    // name in turn (one lookup each) until one is free.
    auto entry = names_.extract(n->name);
    // The old number is given back before the search, so renaming ball3 to "ball#" may give ball3
    // again.
    nameReleased(n->name);
    n->name = firstFreeName(wanted, freeFrom_, [&](const std::string& c) {
        if (entry.empty())
            return names_.try_emplace(c, n).second;
        entry.key() = c;
        // A successful insert consumes the handle; a refused one returns it in placed.node, and it
        // must be taken back there or the next candidate would have no entry to place. If the old
        // name had no entry at all, the branch above makes a new one.
        auto placed = names_.insert(std::move(entry));
        if (!placed.inserted)
            entry = std::move(placed.node);
        return placed.inserted;
    });
    return MS::kSuccess;
}

void Graph::nameCollect(std::vector<Connection*>& out, Cell* c) const
{
    // Gathers the links of c and everything below it. A link between two cells of the same tree is
    // met from both ends and listed twice, so the callers remove duplicates.
    if (c->input)
        out.push_back(c->input);
    for (Connection* k : c->outputs)
        out.push_back(k);
    for (const auto& ch : c->children)
        nameCollect(out, ch.get());
    for (const auto& e : c->elements)
        nameCollect(out, e.second.get());
}

void Graph::detach(Node* n)
{
    std::vector<Connection*> conns;
    for (const auto& c : n->madeTopCells())
        if (c)
            nameCollect(conns, c.get());
    // Breaking a connection frees it, so a link between two plugs of this node must appear once
    // only. Working from a separate list also keeps the loop apart from the cells, which breaking
    // may change or remove.
    std::sort(conns.begin(), conns.end());
    conns.erase(std::unique(conns.begin(), conns.end()), conns.end());
    for (Connection* k : conns)
        breakConnection(k, true);
    // The name is read from the node, so it is released before nodes_ lets go of what may be the
    // last owner. Nothing may use n after that erase.
    names_.erase(n->name);
    nameReleased(n->name);
    n->alive = false;
    nodes_.erase(n->serial); // destroys the node unless an undo record holds it
}

MStatus Graph::deleteNode(const MObject& obj, bool raiseCondition)
{
    return deleteNodes({obj}, raiseCondition);
}

MStatus Graph::deleteNodes(const std::vector<MObject>& objs, bool raiseCondition)
{
    // The whole list is checked before anything is deleted, so one bad or default node leaves the
    // scene as it was.
    for (const MObject& o : objs) {
        Node* n = nodeOf(o);
        if (!n || !n->alive) {
            reportError("cannot delete: no such node");
            return MS::kInvalidParameter;
        }
        if (isDefaultNode(o)) {
            reportError(MString("cannot delete the default node ") + n->name.c_str());
            return MS::kFailure;
        }
    }
    if (raiseCondition)
        kx::dg::raiseCondition("delete", true);
    for (const MObject& o : objs) {
        Node* n = nodeOf(o);
        if (n && n->alive) // a callback may have deleted it already
            detach(n);
    }
    if (raiseCondition)
        kx::dg::raiseCondition("delete", false);
    return MS::kSuccess;
}

std::vector<std::shared_ptr<Object>> Graph::hold(const std::vector<MObject>& nodes)
{
    // These owners keep the nodes in existence after detach has dropped them from nodes_, which is
    // what restoreNode relies on.
    std::vector<std::shared_ptr<Object>> owners;
    owners.reserve(nodes.size());
    for (const MObject& n : nodes)
        owners.push_back(n.object());
    return owners;
}

MStatus Graph::restoreNode(const MObject& obj)
{
    auto n = sharedAs<Node>(obj);
    if (!n || n->alive)
        return MS::kInvalidParameter;
    if (names_.count(n->name))
        n->name = uniqueName(MString(n->name.c_str())).asChar();
    // The old serial gives the node its old place in the order of nodes_. Its connections were
    // broken by detach and are not remade here; restoreConnection is a separate step. If the name
    // was taken meanwhile, the node comes back under a new one.
    nodes_[n->serial] = n;
    names_[n->name] = n.get();
    n->alive = true;
    return MS::kSuccess;
}

std::vector<MObject> Graph::nodes() const
{
    std::vector<MObject> v;
    v.reserve(nodes_.size());
    for (const auto& e : nodes_)
        v.push_back(MObject(e.second));
    return v;
}

MObject Graph::nodeAfter(unsigned long long serial) const
{
    // Finds the first node with a greater serial, so it works even if the node that had this
    // serial is gone. A walk can therefore continue from the number alone.
    auto it = nodes_.upper_bound(serial);
    return it == nodes_.end() ? MObject() : MObject(it->second);
}

bool Graph::pluginInUse(const std::string& plugin) const
{
    for (const auto& e : nodes_)
        if (e.second->type->plugin == plugin)
            return true;
    return false;
}

void Graph::newScene()
{
    raiseSceneMessage(MSceneMessage::kBeforeNew);
    // Listed first, because detach erases from nodes_ and would upset a walk over it. Default
    // nodes stay, and lose only their links to the nodes that go.
    std::vector<MObject> doomed;
    for (const auto& e : nodes_)
        if (!isDefaultNode(MObject(e.second)))
            doomed.push_back(MObject(e.second));
    for (const MObject& o : doomed)
        if (Node* n = nodeOf(o); n && n->alive)
            detach(n);
    // Goes to frame 1 at the current rate: at 24 frames a second that is 1/24, about 0.0417
    // seconds. Readers of the time are marked dirty but not evaluated.
    setTimeSeconds(1.0 / uiFramesPerSecond());
    raiseSceneMessage(MSceneMessage::kAfterNew);
}

// ------------------------------------------------------------------------------ time

void Graph::setTimeSeconds(double seconds)
{
    Node* t = nodeOf(timeNode_);
    if (!t)
        return;
    Cell* c = t->directCell(t->findAttribute("outTime"));
    c->n[0] = seconds;
    // The value just written is final, so the cell itself is clean; touch then dirties what reads
    // it. Nothing is computed before the next pull.
    c->dirty = false;
    touch(c);
}

void Graph::setTimeAndEvaluate(double seconds)
{
    setTimeSeconds(seconds);
    evaluateFrame();
}

namespace {
FrameVisitor*& frameVisitor()
{
    static FrameVisitor* visitor = nullptr;
    return visitor;
}
} // namespace

void Graph::setFrameVisitor(FrameVisitor* visitor) { frameVisitor() = visitor; }

void Graph::evaluateFrame()
{
    FrameVisitor* visitor = frameVisitor();
    if (visitor)
        visitor->beginFrame();
    // Walk by serial so that nodes made or deleted by an evaluation do not upset the walk.
    for (MObject o = nodeAfter(0); !o.isNull();) {
        Node* n = nodeOf(o);
        if (n->alive && n->type->evaluateFrame)
            n->type->evaluateFrame(o);
        if (n->alive && visitor)
            visitor->visit(o);
        // Serials grow, so a node made during this frame comes after the current one and is still
        // reached in the same walk.
        o = nodeAfter(n->serial);
    }
    if (visitor)
        visitor->endFrame();
}

double Graph::timeSeconds() const
{
    Node* t = nodeOf(timeNode_);
    if (!t)
        return 0.0;
    Cell* c = t->directCell(t->findAttribute("outTime"));
    return c->n[0];
}

// ------------------------------------------------------------------------------ plugs

// An attribute with no array at or above it has exactly one cell on a node, found by its slot.
static bool singleCell(const Attribute* a)
{
    for (; a; a = a->parent)
        if (a->array)
            return false;
    return true;
}

Cell* Graph::cellOf(const MPlug& plug, bool create) const
{
    Node* n = nodeOf(plug.node());
    Attribute* a = attributeOf(plug.attribute());
    if (!n || !a)
        return nullptr;
    if (singleCell(a)) // the common case
        return n->directCell(a);
    std::vector<const Attribute*> chain = a->chain();
    Cell* c = n->directCell(chain[0]);
    if (!c)
        return nullptr;
    // Counts the array levels passed, to pair each with its index in the plug: for a[2].b.c[5], k
    // is 0 at a and 1 at c.
    int k = 0;
    for (size_t i = 0; i < chain.size(); ++i) {
        const Attribute* at = chain[i];
        if (i > 0) {
            int ci = chain[i - 1]->childIndex(at);
            if (ci < 0 || static_cast<size_t>(ci) >= c->children.size())
                return nullptr;
            c = c->children[static_cast<size_t>(ci)].get();
        }
        if (at->array) {
            unsigned idx = k < plug.indexCount() ? plug.indexAt(k) : MPlug::kNoIndex;
            ++k;
            // Without an index the plug means the array as a whole. That has a cell, the holder,
            // if the array is the last attribute of the chain; below an array without an index
            // there is no single cell to return.
            if (idx == MPlug::kNoIndex)
                return i + 1 == chain.size() ? c : nullptr;
            auto it = c->elements.find(idx);
            if (it != c->elements.end())
                c = it->second.get();
            else if (create)
                c = const_cast<Graph*>(this)->element(c, idx);
            else
                return nullptr;
        }
    }
    return c;
}

Cell* Graph::findCell(const MPlug& plug) const
{
    Node* n = nodeOf(plug.node());
    Attribute* a = attributeOf(plug.attribute());
    if (!n || !a)
        return nullptr;
    if (singleCell(a))
        return n->directCell(a);
    // The same walk as cellOf makes, but a missing element ends it with null and is not added.
    // That lets callers ask about a plug without changing the array.
    std::vector<const Attribute*> chain = a->chain();
    Cell* c = n->directCell(chain[0]);
    int k = 0;
    for (size_t i = 0; c && i < chain.size(); ++i) {
        if (i > 0) {
            int ci = chain[i - 1]->childIndex(chain[i]);
            if (ci < 0 || static_cast<size_t>(ci) >= c->children.size())
                return nullptr;
            c = c->children[static_cast<size_t>(ci)].get();
        }
        if (chain[i]->array) {
            unsigned idx = k < plug.indexCount() ? plug.indexAt(k) : MPlug::kNoIndex;
            ++k;
            if (idx == MPlug::kNoIndex)
                return i + 1 == chain.size() ? c : nullptr;
            auto it = c->elements.find(idx);
            c = it == c->elements.end() ? nullptr : it->second.get();
        }
    }
    return c;
}

// Reading an element of a computed array that does not exist yet makes it, so that the
// node computes it (as a shape computes worldSpace[0] on the first read).
static MPlug elementAbove(MPlug p)
{
    // From a[1].b.c this climbs to a[1]. A plug with no element at or above it gives a null plug.
    while (p.isChild() && !p.isElement())
        p = p.parent();
    return p.isElement() ? p : MPlug();
}

Cell* Graph::evaluate(const MPlug& plug)
{
    Cell* c = cellOf(plug, false);
    if (!c) {
        MPlug e = elementAbove(plug);
        Cell* holder = e.isNull() ? nullptr : findCell(e.array());
        // An element is added only to an array that the node computes. For other arrays a read
        // adds nothing at this point and goes on to the nearest plug above that has a cell.
        if (holder && holder->node->computed(holder->slot)) {
            element(holder, e.logicalIndex());
            c = cellOf(plug, false);
        }
    }
    if (c) {
        pull(c);
        return c;
    }
    for (MPlug q = plug;;) {
        if (q.isElement())
            q = q.array();
        else if (q.isChild())
            q = q.parent();
        else
            return nullptr;
        if (Cell* a = cellOf(q, false)) {
            pull(a);
            // Looked up again, because pulling the plug above may have made the cell: copyValue
            // adds the elements that a connected source array has. If it is still absent, the
            // answer is null.
            Cell* c = cellOf(plug, false);
            if (c)
                pull(c);
            return c;
        }
    }
}

MPlug Graph::plugOf(const Cell* c) const
{
    unsigned idx[MPlug::kMaxDepth];
    int count = 0;
    const Cell* x = c;
    // A holder's plug ends in kNoIndex, which marks it as the whole array and not one element.
    if (x->isHolder()) {
        idx[count++] = MPlug::kNoIndex;
    }
    for (; x; x = x->parent) {
        if (x->isElement && count < MPlug::kMaxDepth) {
            idx[count++] = x->index;
            x = x->parent; // skip the holder of this element
            if (!x)
                break;
        }
    }
    // The indices were met from the inside out: for a[2].b[3] the loop collects 3, then 2. A plug
    // wants them in path order, 2, 3.
    std::reverse(idx, idx + count);
    return MPlug(c->node->asMObject(), c->attr->asMObject(), idx, count);
}

Cell* Graph::element(Cell* holder, unsigned index)
{
    auto it = holder->elements.find(index);
    if (it != holder->elements.end())
        return it->second.get();
    // The new cell has the array's own attribute and the holder as parent. Other elements do not
    // move, since the map keeps each in its own allocation, so pointers to them stay good.
    auto cell = holder->node->makeCell(holder->attr, holder, true, index);
    Cell* raw = cell.get();
    holder->elements.emplace(index, std::move(cell));
    return raw;
}

void Graph::breakAll(Cell* c, bool applyDisconnectBehaviour)
{
    std::vector<Connection*> conns;
    nameCollect(conns, c);
    std::sort(conns.begin(), conns.end());
    conns.erase(std::unique(conns.begin(), conns.end()), conns.end());
    for (Connection* k : conns)
        breakConnection(k, applyDisconnectBehaviour);
}

void Graph::removeElement(Cell* holder, unsigned index)
{
    auto it = holder->elements.find(index);
    if (it == holder->elements.end())
        return;
    // Links at or below the element must go first, because a Connection holds plain pointers to
    // its two cells. The disconnect behaviour is left out, as the element is going in any case.
    breakAll(it->second.get(), false);
    holder->elements.erase(index);
    // The array and whatever contains it now have a different content, so their readers are told.
    // The holder's own dirty flag is not changed here.
    spread(holder);
    for (Cell* p = holder->parent; p; p = p->parent)
        spread(p);
}

static bool hasInputBelow(const Cell* c)
{
    // An input on c itself does not count; connect treats that case apart, since force may replace
    // it.
    for (const auto& ch : c->children)
        if (ch->input || hasInputBelow(ch.get()))
            return true;
    for (const auto& e : c->elements)
        if (e.second->input || hasInputBelow(e.second.get()))
            return true;
    return false;
}

static bool nests(const Cell* a, const Cell* b)
{
    // Climbs from b, so it is true when a is b or lies above it. Callers that want either
    // direction ask twice.
    for (const Cell* x = b; x; x = x->parent)
        if (x == a)
            return true;
    return false;
}

// Whether values of one attribute can flow into the other.
static bool compatible(const Attribute* s, const Attribute* d)
{
    // A message destination only records the link, whatever feeds it (a DAG instance's
    // instObjGroups into a set's dagSetMembers); a message source feeds only messages.
    if (d->kind == AttrKind::Message)
        return true;
    if (s->kind == AttrKind::Message)
        return false;
    bool sCompound = !s->children.empty(), dCompound = !d->children.empty();
    // Compounds match by shape: the same number of children, each compatible with the one at the
    // same position. A compound and a single value do not connect.
    if (sCompound || dCompound) {
        if (sCompound != dCompound || s->children.size() != d->children.size())
            return false;
        for (size_t i = 0; i < s->children.size(); ++i) {
            const Attribute* sc = s->children[i].get();
            const Attribute* dc = d->children[i].get();
            // Array flags are compared for the children only. For the two attributes asked about,
            // connect has already made sure that both plugs name a whole array or neither does.
            if (sc->array != dc->array || !compatible(sc, dc))
                return false;
        }
        return true;
    }
    // Numeric, enum and unit attributes connect freely among themselves; copyValue converts units
    // and fits the value to the destination.
    if (s->isNumericLike() || d->isNumericLike())
        return s->isNumericLike() && d->isNumericLike();
    if (d->kind == AttrKind::Generic) {
        if (s->kind == AttrKind::Generic)
            return true;
        MFnData::Type t = s->kind == AttrKind::Matrix ? MFnData::kMatrix : s->dataType;
        if (t == MFnData::kPlugin)
            return std::find(d->acceptsPlugin.begin(), d->acceptsPlugin.end(), s->pluginTypeId) !=
                   d->acceptsPlugin.end();
        return std::find(d->accepts.begin(), d->accepts.end(), t) != d->accepts.end();
    }
    if (s->kind == AttrKind::Generic)
        return true; // checked when values flow
    MFnData::Type st = s->kind == AttrKind::Matrix ? MFnData::kMatrix : s->dataType;
    MFnData::Type dt = d->kind == AttrKind::Matrix ? MFnData::kMatrix : d->dataType;
    // A data type of kInvalid on either side matches all others, so such a pair is accepted here.
    if (st != dt)
        return st == MFnData::kInvalid || dt == MFnData::kInvalid;
    return st != MFnData::kPlugin || s->pluginTypeId == d->pluginTypeId;
}

MStatus Graph::connect(const MPlug& src, const MPlug& dst, bool force)
{
    Node* sn = nodeOf(src.node());
    Node* dn = nodeOf(dst.node());
    Attribute* sa = attributeOf(src.attribute());
    Attribute* da = attributeOf(dst.attribute());
    auto fail = [&](MStatus::MStatusCode code, const char* why) {
        reportError(MString("cannot connect ") + src.name() + " to " + dst.name() + ": " + why);
        return MStatus(code);
    };
    if (!sn || !dn || !sa || !da)
        return fail(MS::kInvalidParameter, "no such plug");
    if (!sn->alive || !dn->alive)
        return fail(MS::kInvalidParameter, "the node is not in the scene");
    if (sn->slotOf(sa) < 0 || dn->slotOf(da) < 0)
        return fail(MS::kInvalidParameter, "the node has no such attribute");
    // A plug names a whole array when its last index is kNoIndex or when it carries no index at
    // all. For a[2].b, with b an array, the plug must carry a second index to mean one element.
    bool sHolder = sa->array && src.indexCount() > 0 && src.indexAt(src.indexCount() - 1) == MPlug::kNoIndex;
    bool dHolder = da->array && dst.indexCount() > 0 && dst.indexAt(dst.indexCount() - 1) == MPlug::kNoIndex;
    if (sa->array && src.indexCount() == 0)
        sHolder = true;
    if (da->array && dst.indexCount() == 0)
        dHolder = true;
    if (sHolder != dHolder)
        return fail(MS::kInvalidParameter, "an array plug connects only to an array plug (give an element index)");
    if (!sa->readable && sa->kind != AttrKind::Message)
        return fail(MS::kInvalidParameter, "the source is not readable");
    if (!da->writable)
        return fail(MS::kInvalidParameter, "the destination is not writable");
    if (!sa->connectable || !da->connectable)
        return fail(MS::kInvalidParameter, "the attribute is not connectable");
    if (!compatible(sa, da))
        return fail(MS::kInvalidParameter, "the attributes carry incompatible values");
    // Looked up without creating, so that a connection refused by the checks below adds no array
    // elements.
    Cell* sc0 = findCell(src);
    Cell* dc0 = findCell(dst);
    if (sn == dn && sc0 && dc0 && (nests(sc0, dc0) || nests(dc0, sc0)))
        return fail(MS::kInvalidParameter, "a plug cannot feed itself");
    // Two equal plugs to an element not made yet have no cells to compare, so the plugs themselves
    // are compared.
    if (sn == dn && sa == da && src == dst)
        return fail(MS::kInvalidParameter, "a plug cannot feed itself");
    if (dc0) {
        if (dc0->locked)
            return fail(MS::kFailure, "the destination is locked");
        if (dc0->input && dc0->input->src == sc0)
            return fail(MS::kFailure, "already connected");
        for (const Cell* p = dc0->parent; p; p = p->parent)
            if (p->input)
                return fail(MS::kFailure, "a parent of the destination is connected");
        // force replaces the destination's own input and nothing more. A connected parent, child
        // or element still refuses the link.
        if (hasInputBelow(dc0))
            return fail(MS::kFailure, "a child or element of the destination is connected");
        if (dc0->input) {
            if (!force)
                return fail(MS::kFailure, "the destination already has an incoming connection");
            // The disconnect behaviour must stay off here: on an array attribute with kDelete it
            // would remove the element, and dc0, which is about to be linked, would no longer
            // exist.
            breakConnection(dc0->input, false);
        }
    }
    // Cells found above are still there; missing elements are made now.
    Cell* sc = sc0 ? sc0 : cellOf(src, true);
    Cell* dc = dc0 ? dc0 : cellOf(dst, true);
    if (!sc || !dc)
        return fail(MS::kInvalidParameter, "no such plug");
    // Repeats the first test for cells that have only just been made and could not be compared
    // then.
    if (sc == dc || nests(sc, dc) || nests(dc, sc))
        return fail(MS::kInvalidParameter, "a plug cannot feed itself");
    link(sc, dc);
    return MS::kSuccess;
}

MStatus Graph::restoreConnection(const MPlug& src, const MPlug& dst, bool force)
{
    Cell* d = findCell(dst);
    const bool locked = d && d->locked;
    // connect refuses a locked destination, so the lock is lifted for the length of the call and
    // put back whether it succeeded or not.
    if (locked)
        d->locked = false;
    const MStatus st = connect(src, dst, force);
    if (locked)
        d->locked = true; // connect keeps the destination's cell, whatever it did
    return st;
}

void Graph::link(Cell* sc, Cell* dc)
{
    auto conn = std::make_unique<Connection>();
    conn->src = sc;
    conn->dst = dc;
    conn->serial = nextConnSerial_++;
    Connection* raw = conn.get();
    connections_.emplace_hint(connections_.end(), raw->serial, std::move(conn)); // the newest serial
    dc->input = raw;
    sc->outputs.push_back(raw);
    // makeDirty passes a change on only from a cell that is not dirty yet. Were the flag left set,
    // the readers of an already dirty destination would not hear of the new source.
    dc->dirty = false;
    makeDirty(dc);
}

void Graph::connectTimeToNew(Node* node, const MObject& input)
{
    // Looked up by name once and then reused, which spares the path search for each new node.
    static const MObject outTime = findPlug(timeNode_, "outTime").attribute();
    Node* t = nodeOf(timeNode_);
    Cell* sc = t ? t->directCell(attributeOf(outTime)) : nullptr;
    Cell* dc = node->directCell(attributeOf(input));
    // The time node is a default node, never deleted; anything unexpected takes the checked way.
    if (!sc || !dc || dc->input || !t->alive) {
        connect(MPlug(timeNode_, outTime), MPlug(node->asMObject(), input));
        return;
    }
    // link makes none of connect's checks. The caller must pass a writable, unlocked input that
    // can take a time value, and one with no connected parent or child.
    link(sc, dc);
}

void Graph::breakConnection(Connection* conn, bool applyDisconnectBehaviour)
{
    Cell* s = conn->src;
    Cell* d = conn->dst;
    s->outputs.erase(std::find(s->outputs.begin(), s->outputs.end(), conn));
    d->input = nullptr;
    // This frees conn, which is why both cells were read from it beforehand; only s and d may be
    // used from here on.
    connections_.erase(conn->serial);
    // The destination keeps its last value.
    d->dirty = false;
    touch(d);
    if (!applyDisconnectBehaviour)
        return;
    // Climbs from the destination to the nearest element whose attribute asks for kDelete or
    // kReset and which has no link left below it. After a[2].x is unlinked, a[2] stays as long as
    // a[2].y is connected.
    for (Cell* x = d; x; x = x->parent) {
        if (!x->isElement)
            continue;
        if (x->attr->disconnectBehavior == MFnAttribute::kDelete && !x->connectedBelow()) {
            // This frees x and, being at or below it, d as well, so the function must return at
            // once.
            removeElement(x->parent, x->index);
            return;
        }
        if (x->attr->disconnectBehavior == MFnAttribute::kReset && !x->connectedBelow()) {
            x->node->resetToDefault(x);
            touch(x);
            return;
        }
    }
    // Reached when no element at or above d was handled. A destination that is not an element
    // itself is then reset on its own.
    if (!d->isElement && d->attr->disconnectBehavior == MFnAttribute::kReset) {
        d->node->resetToDefault(d);
        touch(d);
    }
}

MStatus Graph::disconnect(const MPlug& src, const MPlug& dst)
{
    Cell* sc = findCell(src);
    Cell* dc = findCell(dst);
    if (!sc || !dc || !dc->input || dc->input->src != sc) {
        reportError(MString("cannot disconnect ") + src.name() + " from " + dst.name() + ": not connected");
        return MS::kNotFound;
    }
    breakConnection(dc->input, true);
    return MS::kSuccess;
}

MStatus Graph::removeDynamicAttribute(const MObject& node, const MObject& attribute)
{
    Node* n = nodeOf(node);
    Attribute* a = attributeOf(attribute);
    Cell* c = n && a && a->dynamic && !a->parent ? n->directCell(a) : nullptr;
    if (!c) {
        reportError("cannot remove the attribute: it is not a dynamic attribute of the node");
        return MS::kInvalidParameter;
    }
    // The cells are about to go, and links to the attribute, its children or its elements point
    // straight at them, so these are broken first.
    breakAll(c, false);
    return n->removeDynamicAttribute(a);
}

std::vector<PlugPair> Graph::connections(const MObject& node) const
{
    // The node's own cells hold its connections: no walk over every connection of the scene.
    std::vector<PlugPair> v;
    Node* n = nodeOf(node);
    if (!n)
        return v;
    std::vector<Connection*> conns;
    for (const auto& c : n->madeTopCells())
        if (c)
            nameCollect(conns, c.get());
    // In the order they were made, as the whole table lists them.
    std::sort(conns.begin(), conns.end(),
              [](const Connection* a, const Connection* b) { return a->serial < b->serial; });
    // Each connection has its own serial, so the two finds of a link inside this node stand side
    // by side after the sort, where unique can drop one.
    conns.erase(std::unique(conns.begin(), conns.end()), conns.end());
    v.reserve(conns.size());
    for (const Connection* k : conns)
        v.push_back({plugOf(k->src), plugOf(k->dst)});
    return v;
}

std::vector<PlugPair> Graph::allConnections() const
{
    std::vector<PlugPair> v;
    for (const auto& e : connections_)
        v.push_back({plugOf(e.second->src), plugOf(e.second->dst)});
    return v;
}

// ------------------------------------------------------------------------------ plug paths

MPlug Graph::findPlug(const MString& path, MStatus* status) const
{
    std::string p = path.asChar();
    // The first dot ends the node name: "ball.center.x" is node "ball" and attribute path
    // "center.x".
    size_t dot = p.find('.');
    if (dot == std::string::npos) {
        if (status)
            *status = MS::kInvalidParameter;
        return MPlug();
    }
    MObject node = findNode(MString(p.substr(0, dot)));
    if (node.isNull()) {
        if (status)
            *status = MS::kNotFound;
        return MPlug();
    }
    return findPlug(node, MString(p.substr(dot + 1)), status);
}

MPlug Graph::findPlug(const MObject& nodeObj, const MString& attrPath, MStatus* status) const
{
    auto fail = [&](MStatus::MStatusCode code) {
        if (status)
            *status = code;
        return MPlug();
    };
    Node* n = nodeOf(nodeObj);
    if (!n)
        return fail(MS::kInvalidParameter);
    std::string p = attrPath.asChar();
    unsigned idx[MPlug::kMaxDepth];
    int count = 0;
    Attribute* current = nullptr;
    size_t pos = 0;
    // Each turn takes one part between dots and goes one attribute deeper: "a[2].b" gives a with
    // index 2, then b looked up among the children of a. idx gets one entry for each array passed,
    // the order in which cellOf reads them.
    while (pos <= p.size()) {
        size_t end = p.find('.', pos);
        std::string token = p.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        std::string nameOnly = token;
        // A negative value stands for no brackets; an index that was written out is checked to be
        // zero or more below.
        long index = -2;
        size_t br = token.find('[');
        if (br != std::string::npos) {
            if (token.back() != ']')
                return fail(MS::kInvalidParameter);
            nameOnly = token.substr(0, br);
            // Takes what lies between the brackets: in "a[12]" br is 1 and the size 5, so two
            // characters from position 2.
            std::string num = token.substr(br + 1, token.size() - br - 2);
            if (num.empty() || num.find_first_not_of("-0123456789") != std::string::npos)
                return fail(MS::kInvalidParameter);
            index = std::strtol(num.c_str(), nullptr, 10);
            if (index < 0 || index > 0x7fffffffL) {
                reportError(MString("invalid element index in ") + attrPath);
                return fail(MS::kInvalidParameter);
            }
        }
        Attribute* next = nullptr;
        if (!current) {
            next = n->findAttribute(nameOnly);
        } else {
            for (const auto& c : current->children)
                if (c->longName == nameOnly || c->shortName == nameOnly)
                    next = c.get();
        }
        if (!next)
            return fail(MS::kNotFound);
        if (!current) {
            // A child named directly: the array ancestors have no index (only valid when
            // there are none).
            for (const Attribute* a : next->chain())
                if (a != next && a->array)
                    return fail(MS::kInvalidParameter);
        } else if (current->array && (count == 0 || idx[count - 1] == MPlug::kNoIndex)) {
            return fail(MS::kInvalidParameter); // "array.child" without an element
        }
        if (next->array) {
            if (count >= MPlug::kMaxDepth)
                return fail(MS::kInvalidParameter);
            // An array without brackets gets kNoIndex and the plug means all of it. That can only
            // be the end of the path, since the next turn refuses a child below it.
            idx[count++] = index >= 0 ? static_cast<unsigned>(index) : MPlug::kNoIndex;
        } else if (index >= 0) {
            return fail(MS::kInvalidParameter);
        }
        current = next;
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    if (!current)
        return fail(MS::kNotFound);
    if (status)
        *status = MS::kSuccess;
    return MPlug(nodeObj, current->asMObject(), idx, count);
}

// ------------------------------------------------------------------------------ evaluation

void Graph::spread(Cell* c)
{
    if (dirtyHook_)
        dirtyHook_(c);
    // Counted by position, with the size read anew each turn, so the loop stays valid if the list
    // grows while makeDirty runs.
    for (size_t i = 0; i < c->outputs.size(); ++i)
        makeDirty(c->outputs[i]->dst);
    if (c->slot < 0)
        return;
    Node* n = c->node;
    if (c == n->nodeStateCell) {
        // Unblocking (or blocking) a node makes everything it computes stale (what is not made
        // yet is dirty when made).
        for (const auto& top : n->madeTopCells())
            if (top && n->computed(top->slot))
                makeDirty(top.get());
        return;
    }
    for (int s : n->affects(c->slot)) {
        if (n->dirtyUnmade(s))
            continue;
        Cell* t = n->directCell(s);
        // An attribute below an array has no single cell of its own. The change then goes to its
        // top-level attribute, and makeDirty reaches the cells of all elements from there.
        if (!t) {
            Attribute* a = n->attrAt(s);
            while (a->parent)
                a = a->parent;
            t = n->directCell(a);
        }
        if (t)
            makeDirty(t);
    }
}

void Graph::spreadSubtree(Cell* c)
{
    spread(c);
    for (const auto& ch : c->children)
        spreadSubtree(ch.get());
    for (const auto& e : c->elements)
        spreadSubtree(e.second.get());
}

void Graph::makeDirty(Cell* c)
{
    // A plug its compute left dirty was read since: what read it is clean, so a change must
    // still reach it, once.
    if (!c->dirty || c->leftDirty) {
        // Set before spreading, so that a ring of connections or affected attributes ends when it
        // comes back to this cell.
        c->dirty = true;
        c->leftDirty = false;
        spread(c);
    }
    // Parts are visited even when c was dirty already, because one of them may have been pulled
    // and cleaned on its own since.
    for (const auto& ch : c->children)
        makeDirty(ch.get());
    for (const auto& e : c->elements)
        makeDirty(e.second.get());
    // A value with a dirty part is dirty as a whole. The climb stops at the first parent already
    // marked, which relies on those above it being marked too; clean keeps to the same rule.
    for (Cell* p = c->parent; p && !p->dirty; p = p->parent) {
        p->dirty = true;
        spread(p);
    }
}

void Graph::touch(Cell* c)
{
    // For a value that has just changed: the cell's own flag stays as it is, while the readers of
    // the cell, of its parts and of everything that contains it are made dirty.
    spreadSubtree(c);
    for (Cell* p = c->parent; p; p = p->parent)
        spread(p);
}

static void cleanDown(Cell* c)
{
    c->dirty = false;
    for (const auto& ch : c->children)
        cleanDown(ch.get());
    for (const auto& e : c->elements)
        cleanDown(e.second.get());
}

void Graph::clean(Cell* c)
{
    cleanDown(c);
    // A parent becomes clean only when none of its parts is dirty. With x, y and z dirty, cleaning
    // x and y leaves the compound dirty; cleaning z clears it, and the climb goes on.
    for (Cell* p = c->parent; p && p->dirty; p = p->parent) {
        for (const auto& ch : p->children)
            if (ch->dirty)
                return;
        for (const auto& e : p->elements)
            if (e.second->dirty)
                return;
        p->dirty = false;
    }
}

void Graph::copyValue(const Cell* from, Cell* to)
{
    double n[3] = {from->n[0], from->n[1], from->n[2]};
    // Converted before the value is stored, so the limits of the destination are applied in its
    // own unit.
    if (from->attr->unit != to->attr->unit)
        for (int i = 0; i < 3; ++i)
            n[i] = convertUnits(from->attr->unit, to->attr->unit, n[i]);
    if (to->attr->isNumericLike() && to->children.empty() && !to->isHolder()) {
        // A value arriving over a connection is stored as a set value is: held to the type's
        // range and the hard limits, and a NaN a whole-number plug cannot hold is refused.
        if (takesNumber(to->attr, n[0])) {
            to->n[0] = normalise(to->attr, n[0]);
            to->refusedNaN = false;
        } else if (!to->refusedNaN) {
            to->refusedNaN = true;
            reportError(nanRefusal(plugOf(to).name(), to->n[0], plugOf(from).name()));
        }
    } else {
        to->n[0] = n[0];
    }
    to->n[1] = n[1];
    to->n[2] = n[2];
    if (to->data != from->data)
        to->data = from->data;
    // Children are copied by position, up to the shorter list. One with an input of its own is
    // left out, as its value comes from there and would be overwritten.
    size_t nc = std::min(from->children.size(), to->children.size());
    for (size_t i = 0; i < nc; ++i)
        if (!to->children[i]->input)
            copyValue(from->children[i].get(), to->children[i].get());
    if (from->isHolder() && to->isHolder()) {
        // Makes the destination array match the source: elements it lacks are added, and those the
        // source does not have are removed unless something is connected in them. From 0 and 2 to
        // 0, 1 and 2, element 1 goes.
        for (const auto& e : from->elements)
            copyValue(e.second.get(), element(to, e.first));
        for (auto it = to->elements.begin(); it != to->elements.end();) {
            if (!from->elements.count(it->first) && !it->second->connectedBelow())
                it = to->elements.erase(it);
            else
                ++it;
        }
    }
}

// Whether a plug its node's compute did not set clean stays dirty. A plug-in node computes the
// attributes it added itself, so one it did not set clean (busy, failed, or not its plug) is
// asked for again. The host's own nodes and the attributes a plug-in node inherits from a host
// type are the host's: those are clean after compute whatever it did.
static bool computeOwes(const Node* n, const Cell* c, const MStatus& status)
{
    const NodeType* host = n->type;
    if (host->plugin.empty())
        return false;
    // Any other status, success included, means the plug-in took the request, so a plug still
    // dirty is owed. After kUnknownParameter it depends on which type brought the attribute.
    if (status.statusCode() != MS::kUnknownParameter)
        return true;
    // Climbs to the nearest type not made by a plug-in. If that type has no slot for the top-level
    // attribute, the plug-in added it and owes its value.
    while (host && !host->plugin.empty())
        host = host->parent;
    const Attribute* top = c->attr;
    while (top->parent)
        top = top->parent;
    return !host || host->slotOf(top) < 0;
}

void Graph::computeCell(Cell* c)
{
    Node* n = c->node;
    if (Cell* ns = n->nodeStateCell) {
        // The state may come over a connection, so it is brought up to date before it decides
        // whether compute runs.
        if (ns->dirty)
            pull(ns);
        if (wholeNumber<int>(ns->n[0]) == 2) { // blocking: outputs keep their values
            clean(c);
            return;
        }
    }
    std::shared_ptr<Object> keep = n->shared_from_this(); // compute may delete the node
    // While this is set, a read of the same plug from inside compute returns from pull at once
    // with the value it has, instead of calling compute again.
    c->evaluating = true;
    // Kept and put back, because compute may read inputs that make other nodes compute in turn;
    // each return must restore the node that was computing before.
    Node* previous = computing_;
    computing_ = n;
    MPlug plug = plugOf(c);
    MDataBlock block(n);
    const MStatus status = n->px->compute(plug, block);
    // kUnknownParameter is how a node says the plug is not one it computes, so it is not counted
    // as a failure.
    if (!status && status.statusCode() != MS::kUnknownParameter)
        ++computeFailures_;
    computing_ = previous;
    c->evaluating = false;
    if (c->dirty && computeOwes(n, c, status)) {
        // Not computed: the plug stays dirty and its node is asked again at the next read.
        c->leftDirty = true;
        return;
    }
    // Also cleans children and elements that compute filled without cleaning one by one, and the
    // parents when nothing else in them is dirty.
    clean(c);
}

static bool insideEvaluation(const Cell* c)
{
    // Looks at the parents only; an evaluation of c itself is caught at the start of pull.
    for (const Cell* p = c->parent; p; p = p->parent)
        if (p->evaluating)
            return true;
    return false;
}

void Graph::pull(Cell* c)
{
    // Pulling a clean cell costs nothing. One being evaluated has been reached again through a
    // loop, and the reader gets its present value in place of endless recursion.
    if (!c->dirty || c->evaluating)
        return;
    if (Connection* in = c->input) {
        // Set while the source is brought up to date, so a ring of connections that leads back
        // here stops.
        c->evaluating = true;
        pull(in->src);
        copyValue(in->src, c);
        c->evaluating = false;
        // Children fed by their own connections are pulled separately.
        for (const auto& ch : c->children)
            if (ch->input)
                pull(ch.get());
        clean(c);
        // A destination that is also affected by attributes of its node is computed after
        // its value arrives: a node declaring an input as affecting itself gets a compute
        // whenever that input is read downstream.
        if (c->node->computed(c->slot) && !insideEvaluation(c))
            computeCell(c);
        return;
    }
    if (c->node->computed(c->slot)) {
        if (!insideEvaluation(c)) // else part of a value being computed right now
            computeCell(c);
        return;
    }
    // Part of a value fed as a whole (a child of a connected compound, an element of a
    // connected array): bring the whole value in.
    for (Cell* p = c->parent; p; p = p->parent) {
        if (p->input) {
            if (!p->evaluating)
                pull(p);
            return;
        }
    }
    // Nothing feeds or computes this cell as a whole, so it holds a set value, and only its parts
    // may have sources of their own to bring in.
    c->evaluating = true;
    for (size_t i = 0; i < c->children.size(); ++i)
        pull(c->children[i].get());
    if (!c->elements.empty()) {
        // Evaluating an element may disconnect (and so remove) another: walk by index.
        std::vector<unsigned> indices;
        indices.reserve(c->elements.size());
        for (const auto& e : c->elements)
            indices.push_back(e.first);
        for (unsigned i : indices) {
            auto it = c->elements.find(i);
            if (it != c->elements.end())
                pull(it->second.get());
        }
    }
    c->evaluating = false;
    // Just this cell's flag is cleared: its parts were pulled one by one, and the parents keep
    // theirs until they are read or cleaned.
    c->dirty = false;
}

} // namespace kx::dg
