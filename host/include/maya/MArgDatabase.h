#pragma once
#include <maya/MArgParser.h>

class MSelectionList;

// MArgParser with object access through the selection list.
class OPENMAYA_EXPORT MArgDatabase : public MArgParser {
public:
    MArgDatabase() = default;
    MArgDatabase(const MSyntax& syntax, const MArgList& args, MStatus* status = nullptr)
        : MArgParser(syntax, args, status)
    {
    }
    using MArgParser::getObjects;
    // The objects by name; fails when a name matches nothing (the others are still added).
    MStatus getObjects(MSelectionList& result) const;
};
