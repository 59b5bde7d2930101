/*
 * Turns the names a script writes into graph nodes: a path is cut to its last part, then looked up
 * directly or, for a pattern, matched against the name of every node.
 */
#include "mel/MelNames.h"

#include "dg/Graph.h"
#include "mel/MelError.h"
#include "mel/MelRegex.h"

namespace kx::mel {

std::string melNodeName(const MObject& node)
{
    const kx::dg::Node* n = kx::dg::nodeOf(node);
    return n ? n->name : std::string();
}

std::string melNodePart(const std::string& text)
{
    const size_t dot = text.find('.');
    // The search for '|' runs backwards from the first dot; without a dot, npos makes it cover the
    // whole text.
    const size_t bar = text.rfind('|', dot);
    if (bar == std::string::npos) return text;
    return text.substr(bar + 1);
}

std::vector<MObject> melMatchNodes(const std::string& pattern)
{
    std::vector<MObject> out;
    const std::string name = melNodePart(pattern);
    if (name.find_first_of("*?[") == std::string::npos) {
        MObject n = kx::dg::Graph::instance().findNode(MString(name));
        if (!n.isNull()) out.push_back(n);
        return out;
    }
    for (const MObject& n : kx::dg::Graph::instance().nodes())
        if (melGlobMatch(melNodeName(n), name)) out.push_back(n);
    return out;
}

MObject melNodeByName(const std::string& name)
{
    MObject n = kx::dg::Graph::instance().findNode(MString(melNodePart(name)));
    // The message quotes the name as given, not the part that was looked up.
    if (n.isNull()) throw MelError("No object matches name: " + name);
    return n;
}

} // namespace kx::mel
