/*
 * Checks both plug names character by character and then cuts the link with a MEL disconnectAttr,
 * since the names are pasted unquoted into the command text. A name that fails the check stops the
 * cut before any MEL runs.
 */
#include "plugin/UndoableDisconnect.h"

#include "plugin/OrphanCleanup.h"

#include <maya/MGlobal.h>

#include <string>

bool isPlainPlugName(const MString& name)
{
    const std::string text = name.asChar();
    const size_t dot = text.find('.');
    if (dot == std::string::npos || !isPlainNodeName(MString(text.substr(0, dot).c_str())))
        return false;
    // After the node: attribute names separated by dots, each optionally indexed.
    bool expectName = true;
    // After a closing bracket only a dot or another index may follow, so attr[3].child passes and
    // attr[3]x does not.
    bool afterIndex = false;
    for (size_t i = dot + 1; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (c == '[') {
            if (expectName)
                return false;
            // At least one digit and a closing bracket are required, so attr[] and attr[-1] are
            // refused.
            size_t j = i + 1;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9')
                ++j;
            if (j == i + 1 || j >= text.size() || text[j] != ']')
                return false;
            i = j;
            afterIndex = true;
        } else if (c == '.') {
            if (expectName)
                return false;
            expectName = true;
            afterIndex = false;
        } else if ((letter || (digit && !expectName)) && !afterIndex) {
            expectName = false;
        } else {
            return false;
        }
    }
    // A name that ends in a dot still expects an attribute here and is refused.
    return !expectName;
}

MStatus runUndoableDisconnect(const MPlug& source, const MPlug& destination)
{
    const MString from = source.name();
    const MString to = destination.name();
    if (!isPlainPlugName(from) || !isPlainPlugName(to)) {
        MGlobal::displayWarning("kolvex: left a link with an unexpected plug name in place: " + from + " -> " + to);
        return MS::kFailure;
    }
    // The last argument puts the cut on the undo queue.
    return MGlobal::executeCommand("disconnectAttr " + from + " " + to, true, true);
}
