#pragma once
// Shared helpers of the attribute function sets.
#include "dg/Attribute.h"

#include <maya/MString.h>

namespace kx::dg {

// Creates an attribute after checking its names; reports and fails on a bad name.
std::shared_ptr<Attribute> newAttribute(AttrKind kind, const MString& longName, const MString& shortName,
                                        MStatus* status);
bool validAttributeName(const std::string& name);

} // namespace kx::dg
