#pragma once
// Builds one output surface as a copy of the input surface with its own control vertices.
#include "explosives/SurfaceReader.h"

#include <maya/MMatrix.h>
#include <maya/MPointArray.h>

class SurfaceWriter : public QuarbObject {
public:
    // `output` names the node output written and the input copied, for the message of a failed
    // copy.
    explicit SurfaceWriter(const MDataHandle& handle, const ReadInput& output = ReadInput());
    ~SurfaceWriter() = default;

    // The handle the next create writes to.
    MStatus setHandle(const MDataHandle& handle);
    // Takes the reader's CVs, in object space, as the CVs to write.
    MStatus copyStructure(const SurfaceReader& reader);
    MStatus transformPoints(const MMatrix& matrix);
    // A copy of the source surface data (degrees, forms, knots) with this writer's CVs, set on
    // the handle. A failed copy is reported and gives a null object; the handle is left alone.
    MObject create(const MObject& sourceData);

    int cvCount = 0;
    MPointArray cvs;
};
