#include "mel/MelNames.h"

#include "dg/Graph.h"
#include "mel/MelError.h"
#include "mel/MelRegex.h"

#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>
#include <maya/MFn.h>

namespace kx::mel {

namespace {

bool hasPattern(const std::string& s) { return s.find_first_of("*?[") != std::string::npos; }

std::vector<std::string> splitBars(const std::string& s, size_t from)
{
    std::vector<std::string> parts;
    size_t start = from;
    for (size_t k = from; k <= s.size(); ++k)
        if (k == s.size() || s[k] == '|') {
            parts.push_back(s.substr(start, k - start));
            start = k + 1;
        }
    return parts;
}

// The names along one path, from the top level down.
std::vector<std::string> namesOf(const MDagPath& path)
{
    std::vector<std::string> names;
    for (const MObject& o : path.nodes())
        names.push_back(melNodeName(o));
    return names;
}

bool partMatches(const std::string& name, const std::string& part)
{
    return hasPattern(part) ? melGlobMatch(name, part) : name == part;
}

} // namespace

std::string melNodeName(const MObject& node)
{
    const kx::dg::Node* n = kx::dg::nodeOf(node);
    return n ? n->name : std::string();
}

std::string melNodePart(const std::string& text)
{
    const size_t dot = text.find('.');
    const size_t bar = text.rfind('|', dot);
    if (bar == std::string::npos) return text;
    return text.substr(bar + 1);
}

bool melPathFor(const std::string& text, const MObject& node, MDagPath& found)
{
    if (!node.hasFn(MFn::kDagNode)) return false;
    MDagPathArray paths;
    MDagPath::getAllPathsTo(node, paths);
    const std::string path = text.substr(0, text.find('.'));
    if (path.find('|') == std::string::npos) {
        if (paths.length() == 0) return false;
        found = paths[0];
        return true;
    }
    const bool absolute = path[0] == '|';
    const std::vector<std::string> wanted = splitBars(path, absolute ? 1 : 0);
    for (const std::string& w : wanted)
        if (w.empty()) return false; // "a||b", a trailing '|'
    for (unsigned k = 0; k < paths.length(); ++k) {
        const std::vector<std::string> names = namesOf(paths[k]);
        if (names.size() < wanted.size() || (absolute && names.size() != wanted.size())) continue;
        const size_t offset = names.size() - wanted.size();
        bool all = true;
        for (size_t j = 0; j < wanted.size() && all; ++j)
            all = partMatches(names[offset + j], wanted[j]);
        if (all) {
            found = paths[k];
            return true;
        }
    }
    return false;
}

bool melPathHolds(const std::string& text, const MObject& node)
{
    if (text.find('|') == std::string::npos) return true;
    MDagPath unused;
    return melPathFor(text, node, unused);
}

std::vector<MObject> melMatchNodes(const std::string& pattern)
{
    std::vector<MObject> out;
    const std::string name = melNodePart(pattern);
    if (!hasPattern(name)) {
        MObject n = kx::dg::Graph::instance().findNode(MString(name));
        if (!n.isNull() && melPathHolds(pattern, n)) out.push_back(n);
        return out;
    }
    for (const MObject& n : kx::dg::Graph::instance().nodes())
        if (melGlobMatch(melNodeName(n), name) && melPathHolds(pattern, n)) out.push_back(n);
    return out;
}

MObject melNodeByName(const std::string& name)
{
    MObject n = kx::dg::Graph::instance().findNode(MString(melNodePart(name)));
    if (n.isNull() || !melPathHolds(name, n)) throw MelError("No object matches name: " + name);
    return n;
}

MPlug melFindPlug(const std::string& text, MStatus* status)
{
    MStatus st;
    MPlug p = kx::dg::Graph::instance().findPlug(MString(melNodePart(text)), &st);
    if (st && !p.isNull() && !melPathHolds(text, p.node())) {
        st = MS::kInvalidParameter;
        p = MPlug();
    }
    if (status) *status = st;
    return p;
}

std::string melLongName(const MObject& node)
{
    if (!node.hasFn(MFn::kDagNode)) return melNodeName(node);
    MDagPath p;
    if (!MDagPath::getAPathTo(node, p)) return melNodeName(node);
    return p.fullPathName().str();
}

} // namespace kx::mel
