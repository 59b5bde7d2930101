// MEL commands on animation curves: setKeyframe adds keys (making and connecting the curve on
// the first key of a plug), keyframe -q reads them back. Times are in the UI time unit, values in
// the UI units of the keyed attribute. Appending keys in time order stays O(1) per key: keying
// debris runs millions of setKeyframe lines.
#include "anim/AnimCurveNode.h"
#include "dg/Graph.h"
#include "dg/Node.h"
#include "dg/Units.h"
#include "mel/MelCommandArgs.h"
#include "mel/MelInterpreter.h"
#include "mel/MelNames.h"
#include "mel/MelUndo.h"

#include <maya/MFnAnimCurve.h>
#include <maya/MPlugArray.h>

#include <cctype>
#include <vector>

namespace kx::anim {

namespace {

using dg::Graph;
using mel::MelCall;
using mel::MelError;
using mel::MelValue;

struct TangentName {
    const char* name;
    Tangent tangent;
};
constexpr TangentName kTangents[] = {
    {"global", Tangent::Global}, {"fixed", Tangent::Fixed},     {"linear", Tangent::Linear},
    {"flat", Tangent::Flat},     {"spline", Tangent::Smooth},   {"smooth", Tangent::Smooth},
    {"step", Tangent::Step},     {"slow", Tangent::Slow},       {"fast", Tangent::Fast},
    {"clamped", Tangent::Clamped}, {"plateau", Tangent::Plateau}, {"stepnext", Tangent::StepNext},
    {"auto", Tangent::Auto}};

Tangent tangentNamed(const std::string& command, const std::string& name)
{
    for (const TangentName& t : kTangents)
        if (name == t.name)
            return t.tangent;
    throw MelError(command + ": \"" + name + "\" is not a tangent type");
}

// Internal units per UI unit of what a curve of this kind puts out.
double outputScale(AnimCurveNode::Kind kind)
{
    switch (kind) {
    case AnimCurveNode::TL:
        return dg::uiCentimetresPerUnit();
    case AnimCurveNode::TA:
        return dg::uiRadiansPerUnit();
    default:
        return 1.0;
    }
}

MPlug plugNamed(const std::string& command, const std::string& path)
{
    MStatus st;
    MPlug p = Graph::instance().findPlug(MString(mel::melNodePart(path).c_str()), &st);
    if (!st || p.isNull()) {
        const std::string node = mel::melNodePart(path).substr(0, mel::melNodePart(path).find('.'));
        if (Graph::instance().findNode(MString(node.c_str())).isNull())
            throw MelError(command + ": no object matches name: " + path);
        throw MelError(command + ": no attribute matches \"" + path + "\"");
    }
    return p;
}

// The plugs a command works on: "node.attr" objects as they stand, plain nodes with each -at.
// With skipNodes, plain node names are left out (the caller handles them).
std::vector<MPlug> targetPlugs(const std::string& command, const mel::MelCommandArgs& args, bool skipNodes = false)
{
    std::vector<std::string> attrs;
    for (unsigned u = 0; u < args.numberOfFlagUses("-at"); ++u) {
        MArgList list;
        args.getFlagArgumentList("-at", u, list);
        attrs.push_back(list.asString(0).asChar());
    }
    if (args.objectCount() == 0)
        throw MelError(command + ": name the objects to work on");
    std::vector<MPlug> plugs;
    for (size_t k = 0; k < args.objectCount(); ++k) {
        const std::string object = args.object(k);
        if (skipNodes && object.find('.') == std::string::npos)
            continue;
        if (object.find('.') != std::string::npos || attrs.empty()) {
            if (object.find('.') == std::string::npos)
                throw MelError(command + ": give an attribute with -at or as \"" + object + ".attribute\"");
            plugs.push_back(plugNamed(command, object));
            continue;
        }
        for (const std::string& a : attrs)
            plugs.push_back(plugNamed(command, object + "." + a));
    }
    return plugs;
}

// The curve node feeding a plug; null when nothing or something else feeds it.
AnimCurveNode* curveFeeding(const MPlug& plug, MObject* curveNode = nullptr)
{
    MPlugArray sources;
    if (!plug.connectedTo(sources, true, false) || sources.length() == 0)
        return nullptr;
    MObject node = sources[0].node();
    if (curveNode)
        *curveNode = node;
    return AnimCurveNode::from(node);
}

// "pCube1_translateX": the plug's node and attribute, as a valid node name.
std::string curveName(const MPlug& plug)
{
    std::string name = plug.partialName(true, false, false, false, false, true).asChar();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

// What one setKeyframe did to a curve's keys, to take back: keys it added and keys it changed.
struct KeyEdit {
    Key key;      // as set
    bool existed; // a key was already at that input
    Key old;
};

void undoEdits(const MObject& curveNode, const std::vector<KeyEdit>& edits)
{
    AnimCurveNode* curve = AnimCurveNode::from(curveNode);
    if (!curve)
        return;
    for (auto e = edits.rbegin(); e != edits.rend(); ++e) {
        size_t index;
        if (!curve->curve().find(e->key.x, index))
            continue;
        if (e->existed)
            curve->curve().add(e->old.x, e->old.y, e->old.in, e->old.out);
        else
            curve->curve().remove(index);
    }
    curve->keysChanged();
}

void redoEdits(const MObject& curveNode, const std::vector<KeyEdit>& edits)
{
    AnimCurveNode* curve = AnimCurveNode::from(curveNode);
    if (!curve)
        return;
    for (const KeyEdit& e : edits)
        curve->curve().add(e.key.x, e.key.y, e.key.in, e.key.out);
    curve->keysChanged();
}

MelValue setKeyframeCommand(MelCall& c)
{
    MSyntax syntax;
    syntax.addFlag("-at", "-attribute", MSyntax::kString);
    syntax.makeFlagMultiUse("-at");
    syntax.addFlag("-t", "-time", MSyntax::kDouble);
    syntax.makeFlagMultiUse("-t");
    syntax.addFlag("-v", "-value", MSyntax::kDouble);
    syntax.addFlag("-itt", "-inTangentType", MSyntax::kString);
    syntax.addFlag("-ott", "-outTangentType", MSyntax::kString);
    syntax.setObjectType(MSyntax::kStringObjects, 0);
    mel::MelCommandArgs args(c, syntax);

    const Tangent in = args.has("-itt") ? tangentNamed(c.name, args.text("-itt")) : Tangent::Global;
    const Tangent out = args.has("-ott") ? tangentNamed(c.name, args.text("-ott")) : Tangent::Global;
    std::vector<double> seconds;
    for (unsigned u = 0; u < args.numberOfFlagUses("-t"); ++u) {
        MArgList list;
        args.getFlagArgumentList("-t", u, list);
        seconds.push_back(list.asDouble(0) / dg::uiFramesPerSecond());
    }
    if (seconds.empty())
        seconds.push_back(Graph::instance().timeSeconds());

    int keys = 0;
    for (const MPlug& plug : targetPlugs(c.name, args)) {
        const std::string plugName = plug.name().asChar();
        if (plug.isLocked())
            throw MelError(c.name + ": \"" + plugName + "\" is locked");
        MObject curveNode;
        AnimCurveNode* curve = curveFeeding(plug, &curveNode);
        const bool made = !curve;
        // Without -v the key holds what the plug has now, read before a new curve drives it.
        const double current = args.has("-v") ? 0.0 : plug.asDouble();
        if (made) {
            if (plug.isConnected() && !curveNode.isNull())
                throw MelError(c.name + ": \"" + plugName + "\" is driven by something other than a curve");
            MStatus st;
            MFnAnimCurve fn;
            curveNode = fn.create(plug, nullptr, &st);
            curve = st ? AnimCurveNode::from(curveNode) : nullptr;
            if (!curve)
                throw MelError(c.name + ": \"" + plugName + "\" cannot be keyed");
            Graph::instance().renameNode(curveNode, MString(curveName(plug).c_str()));
        }
        const double value = args.has("-v") ? args.number("-v") * outputScale(curve->kind()) : current;
        const bool undoable = c.interp.recordingUndo() && !made;
        std::vector<KeyEdit> edits;
        for (double x : seconds) {
            const Key key{curve->timeInput() ? x : x * dg::uiFramesPerSecond(), value, in, out};
            if (undoable) {
                size_t index;
                const bool existed = curve->curve().find(key.x, index);
                edits.push_back({key, existed, existed ? curve->curve().key(index) : key});
            }
            curve->curve().add(key.x, key.y, key.in, key.out);
            ++keys;
        }
        curve->keysChanged();
        if (made && c.interp.recordingUndo()) {
            // Undone, the new curve goes away with its keys and its connection.
            c.interp.recordUndo(std::make_unique<mel::MelLambdaUndo>(
                [curveNode] { Graph::instance().deleteNode(curveNode, false); },
                [curveNode, owner = curveNode.object()] { Graph::instance().restoreNode(curveNode); }));
        } else if (undoable) {
            c.interp.recordUndo(std::make_unique<mel::MelLambdaUndo>(
                [curveNode, edits] { undoEdits(curveNode, edits); },
                [curveNode, edits] { redoEdits(curveNode, edits); }));
        }
    }
    return keys;
}

MelValue keyframeCommand(MelCall& c)
{
    MSyntax syntax;
    // -q is a plain flag here: in query mode the parser would not give -at its attribute.
    syntax.addFlag("-q", "-query");
    syntax.addFlag("-at", "-attribute", MSyntax::kString);
    syntax.makeFlagMultiUse("-at");
    syntax.addFlag("-kc", "-keyframeCount");
    syntax.addFlag("-tc", "-timeChange");
    syntax.addFlag("-vc", "-valueChange");
    syntax.setObjectType(MSyntax::kStringObjects, 0);
    mel::MelCommandArgs args(c, syntax);
    if (!args.has("-q"))
        throw MelError(c.name + ": only -q (with -kc, -tc or -vc) is supported");
    const int asked = int(args.has("-kc")) + int(args.has("-tc")) + int(args.has("-vc"));
    if (asked != 1)
        throw MelError(c.name + ": query one of -kc, -tc and -vc");

    // Curves of the named plugs, or of every animated plug of a named node.
    std::vector<const AnimCurveNode*> curves;
    if (args.objectCount() == 0)
        throw MelError(c.name + ": name the objects to query");
    const bool byNode = args.numberOfFlagUses("-at") == 0;
    for (size_t k = 0; k < args.objectCount(); ++k) {
        const std::string object = args.object(k);
        if (!byNode || object.find('.') != std::string::npos)
            continue;
        MObject node = mel::melNodeByName(object);
        for (const dg::PlugPair& pp : Graph::instance().connections(node))
            if (pp.dst.node() == node)
                if (const AnimCurveNode* curve = AnimCurveNode::from(pp.src.node()))
                    curves.push_back(curve);
    }
    for (const MPlug& plug : targetPlugs(c.name, args, byNode))
        if (const AnimCurveNode* curve = curveFeeding(plug))
            curves.push_back(curve);

    if (args.has("-kc")) {
        int count = 0;
        for (const AnimCurveNode* curve : curves)
            count += int(curve->curve().size());
        return count;
    }
    MelValue::FloatArray out;
    for (const AnimCurveNode* curve : curves) {
        const double yScale = outputScale(curve->kind());
        const double xScale = curve->timeInput() ? dg::uiFramesPerSecond() : 1.0;
        for (size_t i = 0; i < curve->curve().size(); ++i) {
            const Key& key = curve->curve().key(i);
            out.push_back(args.has("-tc") ? key.x * xScale : key.y / yScale);
        }
    }
    return out;
}

const mel::MelCommandRegistration commands[] = {
    mel::MelCommandRegistration(mel::hostCommand("setKeyframe", setKeyframeCommand)),
    mel::MelCommandRegistration(mel::hostCommand("keyframe", keyframeCommand)),
};

} // namespace

} // namespace kx::anim
